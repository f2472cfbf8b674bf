if(TARGET platform_com)
  tessaron_bench(dispatch_bench SOURCES dispatch_bench.cpp LIBS platform_com)
endif()
