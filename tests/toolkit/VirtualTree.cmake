# The virtual tree: the model headless, the view on shown forms (under Xvfb).
vantrelix_add_test(toolkit_vtree_tests WINDOWS UNMANAGED
  SOURCES VirtualTreeModelTest.cpp VirtualTreeViewTest.cpp WindowTests.rc
  LIBS vx_toolkit_windows)

