# What each benchmark program links: BENCH_LIBRARIES_<file name without .cpp>.
set(BENCH_LIBRARIES_transform scramble)
set(BENCH_LIBRARIES_progress convert_ui)
set(BENCH_LIBRARIES_playback audio scramble)
set(BENCH_LIBRARIES_window_convert appwindow)
set(BENCH_LIBRARIES_stop_latency audio)
set(BENCH_LIBRARIES_odd_rates audio)
set(BENCH_LIBRARIES_fuse_floor PkgConfig::FUSE3)
