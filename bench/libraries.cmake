# What each benchmark program links: BENCH_LIBRARIES_<file name without .cpp>.
set(BENCH_LIBRARIES_transform scramble)
