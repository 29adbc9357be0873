# Styled menus: GDI+ layer and painting on DIB sections, menu windows and the
# tray menu's path under Xvfb.
enable_language(RC)
vantrelix_add_test(controls_menu_tests WINDOWS
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StyGDIPTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuStylerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuPaintTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyPopupMenuTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMainMenuTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuTestMain.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuTests.rc
  LIBS vx_controls)

# Hidden and destroyed managed windows cost two seconds each under Wine
# without a window manager; this program's windows are unmanaged.
set(VX_MENU_UNMANAGED_KEY "HKCU\\Software\\Wine\\AppDefaults\\controls_menu_tests.exe")
add_test(NAME controls_menu_tests_unmanaged
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run reg add "${VX_MENU_UNMANAGED_KEY}\\X11 Driver" /v Managed /d N /f)
add_test(NAME controls_menu_tests_managed
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run reg delete "${VX_MENU_UNMANAGED_KEY}" /f)
set_tests_properties(controls_menu_tests_unmanaged PROPERTIES FIXTURES_SETUP vx_menu_unmanaged)
set_tests_properties(controls_menu_tests_managed PROPERTIES FIXTURES_CLEANUP vx_menu_unmanaged)
set_tests_properties(controls_menu_tests PROPERTIES FIXTURES_REQUIRED vx_menu_unmanaged)
