# The fuzz targets' code, shared by the fuzzers (fuzz/) and by the test suite,
# which runs the seeds and every input that once failed through it.
set(skeleton_fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
set(skeleton_fuzz_sources
  ${skeleton_fuzz_dir}/memstream.cpp
  ${skeleton_fuzz_dir}/level_reader.cpp
  ${skeleton_fuzz_dir}/robot_reader.cpp
  ${skeleton_fuzz_dir}/font_loader.cpp
  ${skeleton_fuzz_dir}/bitmap_loader.cpp
  ${skeleton_fuzz_dir}/playinput.cpp
  ${skeleton_fuzz_dir}/play.cpp
)
# The script target needs the script library's parser.
list(APPEND skeleton_fuzz_sources ${skeleton_fuzz_dir}/script_reader.cpp)
