# Backup search, the result trees' model, the folder scan and the recording index.
target_sources(tarnwell_ssf PRIVATE
  folder_listing.cpp
  folder_scan.cpp
  recording_index.cpp
  search_tree.cpp
  ssf_search.cpp
  volumes.cpp
)
