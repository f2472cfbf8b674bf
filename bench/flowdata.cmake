if(TARGET tessaronlib_objects AND TARGET base_static)
  tessaron_bench(flowdata_bench SOURCES flowdata_bench.cpp LIBS tessaronlib_objects base_static)
endif()
