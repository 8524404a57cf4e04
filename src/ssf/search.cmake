# Backup search, the result trees' model, the folder scan, the recording index, and what the
# main view reads from a file before opening it (time range, protection).
target_sources(tarnwell_ssf PRIVATE
  file_protection.cpp
  file_time_range.cpp
  folder_listing.cpp
  folder_scan.cpp
  recording_index.cpp
  search_tree.cpp
  ssf_search.cpp
  volumes.cpp
)
