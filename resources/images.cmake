# Draws every image that resources/images/images.txt lists into the bundle, at 1x and 2x.
if(NOT DEFINED VELK_BUNDLE_FONT_TEXT)
    include("${CMAKE_CURRENT_LIST_DIR}/fonts.cmake")
endif()

set(velk_image_list "${CMAKE_CURRENT_LIST_DIR}/images/images.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${velk_image_list}")
file(STRINGS "${velk_image_list}" velk_image_lines ENCODING UTF-8)
set(velk_images "")
foreach(line ${velk_image_lines})
    string(STRIP "${line}" name)
    if(name STREQUAL "" OR name MATCHES "^#")
        continue()
    endif()
    list(APPEND velk_images "${VELK_BUNDLE_DIR}/${name}.png" "${VELK_BUNDLE_DIR}/${name}@2x.png")
    # The theme backgrounds also as the pixels the program maps at start-up.
    if(name MATCHES "^theme[0-9]+$")
        list(APPEND velk_images "${VELK_BUNDLE_DIR}/${name}.pixels" "${VELK_BUNDLE_DIR}/${name}@2x.pixels")
    endif()
endforeach()

add_custom_command(
    OUTPUT ${velk_images}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:velk_imagegen> "${velk_image_list}" "${VELK_BUNDLE_DIR}" "${VELK_BUNDLE_FONT_TEXT}" "${VELK_BUNDLE_FONT_SIGN}"
    DEPENDS velk_imagegen "${velk_image_list}" "${VELK_BUNDLE_FONT_TEXT}" "${VELK_BUNDLE_FONT_SIGN}"
    COMMENT "Drawing the bundle images"
    VERBATIM)
add_custom_target(velk_images ALL DEPENDS ${velk_images})
