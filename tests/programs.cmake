# SPDX-License-Identifier: GPL-3.0-or-later
# The test programs: their files, what each links and the programs it runs.
tolvane_test_program(support
    SOURCES
        CoolPanelTest.cpp
        DebugLogTest.cpp
        FormatsTest.cpp
        IniFileTest.cpp
        PathBytesTest.cpp
        ProgramFolderTest.cpp
        ProgressTest.cpp
        QtDialogsTest.cpp
        StrToIntTest.cpp
        WalkerTest.cpp
    LIBRARIES support support_ui)

tolvane_test_program(lang
    SOURCES
        EnglishFileTest.cpp
        FormatTextTest.cpp
        LanguageTest.cpp
        MzkStringsTest.cpp
        StartLanguageTest.cpp
    LIBRARIES lang)

tolvane_test_program(scramble
    SOURCES
        CodecTest.cpp
        KeyDialogTest.cpp
        KeyFileTest.cpp
        ScrambleTestSupport.h
    LIBRARIES scramble scramble_ui)

tolvane_test_program(convert
    SOURCES
        BatchConversionTest.cpp
        ConvertFixture.h
        FileConverterTest.cpp
        FsyncRecorder.cpp
        FsyncRecorder.h
        LevelledConversionsTest.cpp
        LevellingCopyTest.cpp
        Mp3SnifferTest.cpp
        ProgressWindowTest.cpp
        SyncingTest.cpp
        TargetExtensionTest.cpp
    LIBRARIES convert convert_ui scramble test_sound PkgConfig::MPG123
    DEPENDS shine-encode make-messy-mp3)

tolvane_test_program(normalise
    SOURCES
        MensajesFrmTest.cpp
        MensajesPresenterTest.cpp
        NormaliseTestSupport.cpp
        NormaliseTestSupport.h
        NormalizeFileTest.cpp
        ProgressParsingTest.cpp
        RealMp3GainTest.cpp
    LIBRARIES normalise normalise_ui convert
    DEPENDS tolvane-cli)

tolvane_test_program(audio
    SOURCES
        AudioErrorsTest.cpp
        DifficultFilesTest.cpp
        MzkDXPlayerTest.cpp
        MzkLevelTest.cpp
        NoSoundDeviceTest.cpp
        NullSinkTest.cpp
        PluginTest.cpp
        UserStreamTest.cpp
    LIBRARIES audio audio_ui scramble test_sound
    DEPENDS bass_sndfile)

# The command line run in the test's process and as a process, for its tests and the view's.
add_library(test_cli_fixture STATIC cli/CliFixture.cpp cli/CliFixture.h)
target_link_libraries(test_cli_fixture PUBLIC test_common cli)
target_compile_options(test_cli_fixture PRIVATE ${TOLVANE_TEST_CODE_OPTIONS})

tolvane_test_program(cli
    SOURCES
        CliOptionsTest.cpp
        CliTest.cpp
        CrashPointTest.cpp
        FaultInjectionTest.cpp
        LanguageRunTest.cpp
        LevellingBatchTest.cpp
        NormalizeTest.cpp
        PlayTest.cpp
        RekeyTest.cpp
        SyncTest.cpp
        WrongKeyTest.cpp
    LIBRARIES test_cli_fixture scramble test_sound
    DEPENDS tolvane-cli bass_sndfile)

tolvane_test_program(app
    SOURCES
        BatchTest.cpp
        CancellingProgressWindow.h
        ConversionFixture.h
        ConversionTest.cpp
        DesktopIdentityTest.cpp
        ErrorDisplayTest.cpp
        KeyDialogTest.cpp
        KeyWindowTest.cpp
        LevellingWindowTest.cpp
        NotMp3WarningTest.cpp
        PlayerTest.cpp
        ProgramTest.cpp
        RekeyWindowTest.cpp
        WindowControlsTest.cpp
        WindowDropTest.cpp
        WindowFixture.h
        WindowLanguageTest.cpp
        WindowLayoutTest.cpp
        WindowStartTest.cpp
        WindowTextsTest.cpp
    LIBRARIES appwindow test_sound
    DEPENDS tolvane)

# The view's naming and reading are tested without FUSE; the mounted view only where it is built.
set(mount_tests FolderViewTest.cpp InodeRecycling.h ViewNamesTest.cpp)
if(TOLVANE_WITH_MOUNT)
    list(APPEND mount_tests MountFixture.h MountStressTest.cpp MountTest.cpp)
else()
    tolvane_unbuilt_sources(mount/MountFixture.h mount/MountStressTest.cpp mount/MountTest.cpp)
endif()
tolvane_test_program(mount
    SOURCES ${mount_tests}
    LIBRARIES mount convert scramble test_sound test_cli_fixture
    DEPENDS tolvane-cli)
