// tones_test.cpp: the tones recorded by a sink instead of played.
#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "dbtool/legacy_tones.h"
#include "dbtool/tone_sink.h"

namespace {

using Tones = std::vector<std::pair<int, int>>;

// Stands in for the speaker: each play call appends its (hz, ms) pair in call order. A nonzero
// stopAfter makes the call that brings the list to that length throw std::runtime_error, after its
// tone is recorded.
class RecordingSink : public dbtool::ToneSink {
 public:
  // The default of 0 never throws, which the fixture relies on.
  explicit RecordingSink(std::size_t stopAfter = 0) : m_stopAfter(stopAfter) {}
  void play(int hz, int ms) override {
    tones.emplace_back(hz, ms);
    if (m_stopAfter != 0 && tones.size() == m_stopAfter) throw std::runtime_error("enough");
  }
  Tones tones;

 private:
  std::size_t m_stopAfter;
};

class TonesTest : public ::testing::Test {
 protected:
  // Every tone of the legacy calls lands in sink.tones; TearDown unsets it so nothing plays into a
  // destroyed sink.
  void SetUp() override { dbtool::setToneSink(&sink); }
  void TearDown() override { dbtool::setToneSink(nullptr); }
  RecordingSink sink;
};

// The tune's steps as note/ticks, written from the tune's description.
std::pair<int, int> tuneStep(int k) {
  // The default covers steps 1, 11, 12, 14, 22 and 23, all note 63 for 10 ticks.
  switch (k) {
    case 2: case 9: case 15: case 21: return {60, 10};
    case 3: case 16: return {60, 20};
    case 4: case 10: case 17: return {61, 10};
    case 5: case 8: case 18: return {58, 10};
    case 6: case 19: return {58, 20};
    case 7: case 20: return {56, 10};
    case 13: return {63, 20};
    case 24: return {56, 30};
    default: return {63, 10};
  }
}

// Gives the pair the sink should see: the frequency truncated to int, and ticks turned into ms by
// integer division at 18 ticks per second. Note 54 for 18 ticks gives (440, 1000), and 1 tick
// gives 55 ms.
std::pair<int, int> played(int note, int ticks) {
  return {static_cast<int>(dbtool::noteFrequency(note)), ticks * 1000 / 18};
}

TEST_F(TonesTest, NotesBecomeFrequenciesAndLengths) {
  const struct {
    int note, ticks;
    Tones expected;
  } cases[] = {
      {54, 18, {{440, 1000}}}, {1, 1, {{20, 55}}}, {92, 9, {{3951, 500}}}, {0, 5, {}}, {93, 5, {}}, {55, 0, {{466, 0}}},
  };
  // Notes 0 and 93 play nothing, while 0 ticks still plays a zero-length tone; clearing per case
  // keeps each expectation to its own call.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    sink.tones.clear();
    SOUND1(c.note, c.ticks);
    EXPECT_EQ(sink.tones, c.expected);
  }
  // noteFrequency keeps the fraction that the sink's int drops, so 20.60 is heard as 20.
  EXPECT_DOUBLE_EQ(dbtool::noteFrequency(1), 20.60);
  EXPECT_DOUBLE_EQ(dbtool::noteFrequency(92), 3951.07);
}

TEST_F(TonesTest, SignalsTuneAndMelody) {
  y4Beep(1);
  EXPECT_EQ(sink.tones, (Tones{played(79, 1)}));
  sink.tones.clear();
  y4Beep(2);
  EXPECT_EQ(sink.tones, (Tones{played(57, 1), played(52, 1), played(49, 1), played(45, 9)}));
  sink.tones.clear();
  y4Beep(3);
  song(0);
  song(25);
  EXPECT_TRUE(sink.tones.empty());

  // Each step number plays exactly one tone.
  for (int k = 1; k <= 24; ++k) {
    SCOPED_TRACE(k);
    sink.tones.clear();
    song(k);
    EXPECT_EQ(sink.tones, (Tones{played(tuneStep(k).first, tuneStep(k).second)}));
  }
  sink.tones.clear();
  note_song();
  EXPECT_EQ(sink.tones, (Tones{{523, 500}, {392, 500}, {440, 500}, {330, 500}, {349, 500}, {330, 250}, {296, 250},
                               {262, 1000}}));
}

TEST(Sbee, RepeatsTheTuneWithoutEnd) {
  RecordingSink sink(30);  // ends the endless tune by throwing at the 30th tone
  dbtool::setToneSink(&sink);
  EXPECT_THROW(sbee(), std::runtime_error);
  dbtool::setToneSink(nullptr);
  ASSERT_EQ(sink.tones.size(), 30u);
  for (int i = 0; i < 30; ++i) {
    // i = 24 wraps back to step 1, so tones 25 to 30 repeat steps 1 to 6.
    const int step = i % 24 + 1;  // steps 25 to 30 play nothing
    EXPECT_EQ(sink.tones[static_cast<std::size_t>(i)], played(tuneStep(step).first, tuneStep(step).second)) << i;
  }
}

}  // namespace
