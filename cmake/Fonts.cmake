# The labels' CJK font comes from the fonts-wqy-microhei package. It is linked into the fonts
# folder of every language the game ships, where the renderer and the framework look for it; the
# link is made by the build and never committed (.gitignore).
set(STAR_CJK_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH "The CJK font of the labels")
if(EXISTS "${STAR_CJK_FONT}")
  foreach(language Chinese English)
    set(link "${CMAKE_SOURCE_DIR}/assets/resources/Ossel/Fonts/${language}/wqy-microhei.ttc")
    file(MAKE_DIRECTORY "${CMAKE_SOURCE_DIR}/assets/resources/Ossel/Fonts/${language}")
    file(CREATE_LINK "${STAR_CJK_FONT}" "${link}" SYMBOLIC COPY_ON_ERROR)
  endforeach()
else()
  message(WARNING "No CJK font at ${STAR_CJK_FONT} (package fonts-wqy-microhei); labels will not draw")
endif()
