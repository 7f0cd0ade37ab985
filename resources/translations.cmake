# Compiles the translations (resources/translations/velk_<language>.ts) into the bundle's
# translations folder. The keys are the English texts; velk_en holds only the English texts that
# read differently on a desktop than their keys do.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

file(GLOB velk_translation_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/translations/*.ts")
set(velk_translation_files "")
foreach(source ${velk_translation_sources})
    get_filename_component(name "${source}" NAME_WE)
    set(compiled "${VELK_BUNDLE_DIR}/translations/${name}.qm")
    add_custom_command(
        OUTPUT "${compiled}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${VELK_BUNDLE_DIR}/translations"
        COMMAND Qt6::lrelease -silent "${source}" -qm "${compiled}"
        DEPENDS "${source}"
        COMMENT "Compiling the translation ${name}"
        VERBATIM)
    list(APPEND velk_translation_files "${compiled}")
endforeach()
add_custom_target(velk_translations ALL DEPENDS ${velk_translation_files})
