# The engine's pure pieces: the limiter, the sample guard, the lock-free
# rings and the WAVE chunk walker.
sono_add_test(tst_audio_logic
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/tst_audio_logic.cpp
  LIBS sono_platform_audio
  LABELS audio)

# The true-peak interpolator against libebur128's.
sono_add_test(tst_truepeak
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio/tst_truepeak.cpp
  LIBS sono_platform_audio
  LABELS audio)
