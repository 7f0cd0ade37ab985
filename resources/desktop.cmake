# The desktop's view of velk: its entry for the application menus and its icon in the sizes the
# hicolor theme lists, drawn by velk_imagegen from the same drawing as the window's icon. The
# top-level install rules put them where a Linux desktop looks.
if(NOT DEFINED VELK_BUNDLE_FONT_TEXT)
    include("${CMAKE_CURRENT_LIST_DIR}/fonts.cmake")
endif()

set(VELK_DESKTOP_ENTRY "${CMAKE_CURRENT_LIST_DIR}/desktop/velk.desktop" CACHE INTERNAL "")
set(VELK_ICON_DIR "${CMAKE_BINARY_DIR}/icons" CACHE INTERNAL "")
set(velk_icons "")
foreach(pixels 16 22 24 32 48 64 128 256 512)
    set(icon "${VELK_ICON_DIR}/hicolor/${pixels}x${pixels}/apps/velk.png")
    add_custom_command(
        OUTPUT "${icon}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${VELK_ICON_DIR}/hicolor/${pixels}x${pixels}/apps"
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:velk_imagegen> --square velk_icon ${pixels} "${icon}"
                "${VELK_BUNDLE_FONT_TEXT}" "${VELK_BUNDLE_FONT_SIGN}"
        DEPENDS velk_imagegen "${VELK_BUNDLE_FONT_TEXT}" "${VELK_BUNDLE_FONT_SIGN}"
        COMMENT "Drawing the ${pixels} pixel desktop icon"
        VERBATIM)
    list(APPEND velk_icons "${icon}")
endforeach()
add_custom_target(velk_desktop_icons ALL DEPENDS ${velk_icons})
