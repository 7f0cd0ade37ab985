# Cuts the instrument fonts out of Debian's General MIDI font into the bundle; scripts/setup installs it.
set(VELK_GM_SOUND_FONT "/usr/share/sounds/sf2/FluidR3_GM.sf2" CACHE FILEPATH "General MIDI font the instrument fonts are cut from")
if(NOT EXISTS "${VELK_GM_SOUND_FONT}")
    message(FATAL_ERROR "${VELK_GM_SOUND_FONT} not found: install the Debian package fluid-soundfont-gm (scripts/setup does)")
endif()

# name, then bank and program in the General MIDI font, then the program it gets in its own font (bank 0).
set(velk_sound_font_cuts
    "piano 0 0 0"    # Yamaha Grand Piano
    "guitar 0 24 0"  # Nylon String Guitar
    "cello 0 42 0"   # Cello
    "flute 0 73 0"   # Flute
    "synth 0 81 3")  # Saw Wave; the synth sound is looked up at program 3

set(velk_sound_fonts "")
foreach(cut ${velk_sound_font_cuts})
    string(REPLACE " " ";" cut "${cut}")
    list(GET cut 0 name)
    list(GET cut 1 bank)
    list(GET cut 2 program)
    list(GET cut 3 as_program)
    set(output "${VELK_BUNDLE_DIR}/${name}.sf2")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND sf2cut extract "${VELK_GM_SOUND_FONT}" ${bank} ${program} "${output}" --as-bank 0 --as-program ${as_program}
        DEPENDS sf2cut "${VELK_GM_SOUND_FONT}"
        COMMENT "Cutting ${name}.sf2 out of the General MIDI font"
        VERBATIM)
    list(APPEND velk_sound_fonts "${output}")
endforeach()

add_custom_command(
    OUTPUT "${VELK_BUNDLE_DIR}/sine.sf2"
    COMMAND sf2cut sine "${VELK_BUNDLE_DIR}/sine.sf2" --as-program 0
    DEPENDS sf2cut
    COMMENT "Making sine.sf2"
    VERBATIM)
list(APPEND velk_sound_fonts "${VELK_BUNDLE_DIR}/sine.sf2")

add_custom_target(velk_sound_fonts ALL DEPENDS ${velk_sound_fonts})
