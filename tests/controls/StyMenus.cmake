# Styled menus: GDI+ layer and painting on DIB sections, menu windows and the
# tray menu's path under Xvfb.
enable_language(RC)
vantrelix_add_test(controls_menu_tests WINDOWS UNMANAGED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/StyGDIPTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuStylerTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuPaintTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuWindowTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyPopupMenuTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMainMenuTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuTestMain.cpp
          ${CMAKE_CURRENT_LIST_DIR}/StyMenuTests.rc
  LIBS vx_stymenus)

