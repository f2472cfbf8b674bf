if(TARGET base_static AND TARGET platform_storage)
  tessaron_bench(data_session_bench SOURCES data_session_bench.cpp
    LIBS base_static platform_storage)
endif()
