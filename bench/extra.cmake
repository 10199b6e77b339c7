# The XML benchmark compares our reader with two general XML libraries on
# the same documents; only that program links them.
if(TARGET bench_xml_parse)
    pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
    pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
    target_link_libraries(bench_xml_parse PRIVATE PkgConfig::PUGIXML PkgConfig::TINYXML2)
endif()

# The game's benchmark starts the kelpie program and also runs the game's
# frame in its own process.
if(TARGET bench_kelpie_game)
    if(TARGET kelpie)
        target_link_libraries(bench_kelpie_game PRIVATE kelpiecore)
        add_dependencies(bench_kelpie_game kelpie)
        target_compile_definitions(bench_kelpie_game PRIVATE TSR_SOURCE_DIR_DEFAULT="${CMAKE_SOURCE_DIR}")
    else()
        set_target_properties(bench_kelpie_game PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
endif()

# The GUI benchmark draws a screen of every element class.
if(TARGET bench_gui_frame)
    target_link_libraries(bench_gui_frame PRIVATE ctessergui)
    target_compile_definitions(bench_gui_frame PRIVATE TSR_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
