if(TARGET statvane_objects AND TARGET base_static)
  tessaron_bench(analysis_bench SOURCES analysis_bench.cpp LIBS statvane_objects base_static)
endif()
