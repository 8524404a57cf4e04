tarnwell_add_test(search_test
  SOURCES
    file_time_range_test.cpp
    folder_scan_test.cpp
    recording_index_test.cpp
    search_tree_test.cpp
    ssf_search_test.cpp
    volumes_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
