include_guard(GLOBAL)
# Writes the fonts the interface registers into the bundle under our own file names, already named
# with the family names the screens ask for (velk_fontrename), so that the program registers them
# as they are (registerBundleFonts()). The files come from Debian's DejaVu and FreeFont packages
# (scripts/setup installs them); all of them have ♯ and ♭, and FreeSans Bold draws the signs heavier
# than DejaVu does, so they stay legible at the small size they are drawn at.
set(VELK_SYSTEM_FONTS "/usr/share/fonts/truetype" CACHE PATH "Folder of the Debian fonts the bundle fonts are made from")

# bundle file name, the source file, then the family it is named
set(velk_font_copies
    "VelkText-Medium.ttf dejavu/DejaVuSansCondensed.ttf SFCompactText-Medium"
    "VelkText-Semibold.ttf dejavu/DejaVuSansCondensed-Bold.ttf SFCompactText-Semibold"
    "VelkSigns-Bold.ttf freefont/FreeSansBold.ttf Meiryo-Bold")

set(velk_bundle_fonts "")
foreach(copy ${velk_font_copies})
    string(REPLACE " " ";" copy "${copy}")
    list(GET copy 0 name)
    list(GET copy 1 source)
    list(GET copy 2 family)
    if(NOT EXISTS "${VELK_SYSTEM_FONTS}/${source}")
        message(FATAL_ERROR "${VELK_SYSTEM_FONTS}/${source} not found: install fonts-dejavu-core, fonts-dejavu-extra and fonts-freefont-ttf (scripts/setup does)")
    endif()
    add_custom_command(
        OUTPUT "${VELK_BUNDLE_DIR}/${name}"
        COMMAND velk_fontrename "${VELK_SYSTEM_FONTS}/${source}" "${VELK_BUNDLE_DIR}/${name}" "${family}"
        DEPENDS velk_fontrename "${VELK_SYSTEM_FONTS}/${source}"
        COMMENT "Naming ${name} ${family}"
        VERBATIM)
    list(APPEND velk_bundle_fonts "${VELK_BUNDLE_DIR}/${name}")
endforeach()
add_custom_target(velk_fonts ALL DEPENDS ${velk_bundle_fonts})

# The images are lettered with the same faces.
set(VELK_BUNDLE_FONT_TEXT "${VELK_BUNDLE_DIR}/VelkText-Semibold.ttf")
set(VELK_BUNDLE_FONT_SIGN "${VELK_BUNDLE_DIR}/VelkSigns-Bold.ttf")
