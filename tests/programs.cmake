# The test programs and what each links (libraries that do not exist yet are skipped).
tolvane_test_program(support LIBRARIES support support_ui)
tolvane_test_program(lang LIBRARIES lang)
tolvane_test_program(scramble LIBRARIES scramble scramble_ui)
tolvane_test_program(convert LIBRARIES convert convert_ui scramble test_sound)
tolvane_test_program(normalise LIBRARIES normalise normalise_ui DEPENDS tolvane-cli)
tolvane_test_program(audio LIBRARIES audio audio_ui scramble test_sound DEPENDS bass_sndfile)
tolvane_test_program(cli LIBRARIES scramble test_sound DEPENDS tolvane-cli bass_sndfile)
tolvane_test_program(app LIBRARIES appwindow test_sound DEPENDS tolvane)
