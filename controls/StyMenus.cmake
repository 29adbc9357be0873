# Styled menus: the GDI+ object layer, the menu styler, the owner-drawn menu
# engine, the styled popup menu and the styled main menu.
target_sources(vx_controls PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StyGDIP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyGDIPGraphics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMainMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuAppearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenusLifetime.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuSideBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuStyler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyMenuUtil.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyPopupMenu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StyStyledMenu.cpp
)
target_link_libraries(vx_controls PUBLIC gdiplus)

# The default glyphs are bitmap resources of the program: a static library
# cannot carry resources, so every program that links the library compiles
# them in (its folder enables the RC language).
target_sources(vx_controls INTERFACE ${CMAKE_CURRENT_LIST_DIR}/StyMenus.rc)
