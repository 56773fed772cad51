# The test programs and what each links.
tolvane_test_program(support LIBRARIES support support_ui)
tolvane_test_program(lang LIBRARIES lang)
tolvane_test_program(scramble LIBRARIES scramble)
