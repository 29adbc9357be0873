# The virtual tree: the model headless, the view on shown forms (under Xvfb).
vantrelix_add_test(toolkit_vtree_tests WINDOWS
  SOURCES VirtualTreeModelTest.cpp VirtualTreeViewTest.cpp WindowTests.rc
  LIBS vx_toolkit)

# Unmanaged windows, as for toolkit_window_tests: without a window manager
# Wine waits for every managed window that is hidden or destroyed.
set(VX_VTREE_UNMANAGED_KEY "HKCU\\Software\\Wine\\AppDefaults\\toolkit_vtree_tests.exe")
add_test(NAME toolkit_vtree_tests_unmanaged
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run reg add "${VX_VTREE_UNMANAGED_KEY}\\X11 Driver" /v Managed /d N /f)
add_test(NAME toolkit_vtree_tests_managed
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/wine-run reg delete "${VX_VTREE_UNMANAGED_KEY}" /f)
set_tests_properties(toolkit_vtree_tests_unmanaged PROPERTIES FIXTURES_SETUP vx_vtree_unmanaged_windows)
set_tests_properties(toolkit_vtree_tests_managed PROPERTIES FIXTURES_CLEANUP vx_vtree_unmanaged_windows)
set_tests_properties(toolkit_vtree_tests PROPERTIES FIXTURES_REQUIRED vx_vtree_unmanaged_windows)
