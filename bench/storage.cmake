if(TARGET platform_storage)
  tessaron_bench(storage_bench SOURCES storage_bench.cpp LIBS platform_storage)
endif()
