/*
 * Checks which claim answers when several cover the same port of a PortBus. The fixture gives each
 * claim a tag that its reads return and its writes are logged under, so Answers and writes_ show
 * who decoded an access. The latest claim wins, releasing it uncovers the one beneath, and a port
 * with no claim left reads FFh. The last test repeats this on a whole Machine, over the interrupt
 * controller's mask port.
 */
#include "pc/port_bus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "pc/cpu.h"
#include "pc/machine.h"

namespace pc {
namespace {

// Ports 300h..305h, each answering with the tag of the claim that decodes it.
class PortBusTest : public ::testing::Test {
 protected:
  // The returned Claim owns the mapping and has to be kept by the caller. Its write handler holds
  // `this`, so it must not outlive the fixture.
  PortBus::Claim Claim(std::uint16_t first, std::uint16_t count, std::uint8_t tag) {
    return bus_.Map(
        first, count, [tag](std::uint16_t) { return tag; },
        [this, tag](std::uint16_t port, std::uint8_t value) {
          writes_.push_back({tag, port, value});
        });
  }
  std::vector<int> Answers() {
    std::vector<int> answers;
    for (std::uint16_t port = 0x300; port < 0x306; ++port) answers.push_back(bus_.In(port));
    return answers;
  }

  struct Write {
    std::uint8_t tag;
    std::uint16_t port;
    std::uint8_t value;
    bool operator==(const Write&) const = default;
  };
  // Declared before bus_, which is constructed from it; members are built in declaration order.
  Cpu cpu_;
  PortBus bus_{cpu_};
  std::vector<Write> writes_;
};

// Claim A covers 300h..303h, the later claim B 302h..305h.
TEST_F(PortBusTest, ReleasingEitherOfTwoOverlappingClaimsUncoversTheOther) {
  struct Case {
    const char* name;
    bool a_first;
    std::vector<int> after_one;
  };
  const Case cases[] = {
      {"later claim first", false, {0xA, 0xA, 0xA, 0xA, 0xFF, 0xFF}},
      {"earlier claim first", true, {0xFF, 0xFF, 0xB, 0xB, 0xB, 0xB}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortBus::Claim a = Claim(0x300, 4, 0xA);
    PortBus::Claim b = Claim(0x302, 4, 0xB);
    EXPECT_EQ(Answers(), (std::vector<int>{0xA, 0xA, 0xB, 0xB, 0xB, 0xB}));
    (c.a_first ? a : b).Release();
    // Releasing B hands 302h and 303h back to A, while 304h and 305h, which A never covered, fall
    // to FFh.
    EXPECT_EQ(Answers(), c.after_one);
    (c.a_first ? b : a).Release();
    EXPECT_EQ(Answers(), std::vector<int>(6, 0xFF));
  }
}

TEST_F(PortBusTest, AWriteReachesOnlyTheLatestClaim) {
  const PortBus::Claim a = Claim(0x300, 4, 0xA);
  const PortBus::Claim b = Claim(0x302, 1, 0xB);
  bus_.Out(0x302, 0x11);
  bus_.Out(0x303, 0x22);
  // A word write is split into two byte writes, low byte first: 33h goes to 301h and so to A, 44h
  // to 302h and so to B.
  bus_.OutWord(0x301, 0x4433);
  EXPECT_EQ(writes_,
            (std::vector<Write>{{0xB, 0x302, 0x11}, {0xA, 0x303, 0x22}, {0xA, 0x301, 0x33}, {0xB, 0x302, 0x44}}));
}

TEST_F(PortBusTest, AClaimIsReleasedOnceWhereverItWasMoved) {
  PortBus::Claim kept;
  {
    PortBus::Claim a = Claim(0x300, 1, 0xA);
    kept = std::move(a);
    a.Release();  // moved from: nothing to give back
  }
  // Still answering here shows that neither the explicit Release nor the destructor of the
  // moved-from claim took the mapping away.
  EXPECT_EQ(bus_.In(0x300), 0xA);
  PortBus::Claim below = Claim(0x301, 1, 0xC);
  kept = Claim(0x301, 1, 0xB);  // gives back 300h, covers 301h
  EXPECT_EQ(Answers(), (std::vector<int>{0xFF, 0xB, 0xFF, 0xFF, 0xFF, 0xFF}));
  // Assigning an empty claim releases B, and the older claim C beneath it answers at 301h.
  kept = PortBus::Claim();
  EXPECT_EQ(Answers(), (std::vector<int>{0xFF, 0xC, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// A device's claim outlives a later one over the same port: the interrupt
// controller's mask register answers again once the other claim goes.
TEST(PortBusMachine, TheMaskPortAnswersAgainAfterAClaimOverIt) {
  Machine machine(MachineConfig::Defaults(), ClockMode::kSimulated);
  const std::uint8_t mask = machine.ports().In(Pic::kMasterData);
  // If the mask already were 5Ah, the reads below could not tell the two claims apart.
  ASSERT_NE(mask, 0x5A);
  {
    const PortBus::Claim over = machine.ports().Map(
        Pic::kMasterData, 1, [](std::uint16_t) { return std::uint8_t{0x5A}; }, nullptr);
    EXPECT_EQ(machine.ports().In(Pic::kMasterData), 0x5A);
  }
  EXPECT_EQ(machine.ports().In(Pic::kMasterData), mask);
  // Reads alone would not prove that the write handler is back, so a write is followed through to
  // the controller.
  machine.ports().Out(Pic::kMasterData, 0xFE);
  EXPECT_EQ(machine.pic().MasterMask(), 0xFE);
}

}  // namespace
}  // namespace pc
