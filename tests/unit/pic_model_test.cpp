#include <gtest/gtest.h>

#include "platform/virtual_pc/pc/pic_model.h"
#include "platform/pic_registers.h"
#include "tests/support/case_names.h"

namespace {

class Pic : public ::testing::Test {
protected:
    InterruptControllers pics;

    void SetUp() override
    {
        pics.Write(::Pic::MasterMask, 0x00);
        pics.Write(::Pic::SlaveMask, 0x00);
    }
};

TEST_F(Pic, StartsWithTheBiosMasks)
{
    InterruptControllers fresh;
    EXPECT_EQ(fresh.Read(::Pic::MasterMask), 0xB8);
    EXPECT_EQ(fresh.Read(::Pic::SlaveMask), 0xFF);
}

// A line on either controller: held high, and told so again (as a card does
// at each of its updates), it is one request; only a new rising edge makes
// the next.
struct EdgeCase {
    const char* name;
    uint8_t irq;
    uint8_t vector;
};

void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }

class PicEdge : public Pic, public ::testing::WithParamInterface<EdgeCase> {
protected:
    void EndOfInterrupt()
    {
        if (GetParam().irq >= ::Pic::IrqsPerController)
            pics.Write(::Pic::SlaveCommand, ::Pic::NonSpecificEoi);
        pics.Write(::Pic::MasterCommand, ::Pic::NonSpecificEoi);
    }
};

TEST_P(PicEdge, RequestLatchesOnTheRisingEdgeOnly)
{
    const EdgeCase& c = GetParam();
    pics.SetIrqLine(c.irq, true);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->irq, c.irq);
    EXPECT_EQ(delivery->vector, c.vector);
    EndOfInterrupt();
    // The line is still high: no new edge, no new request.
    EXPECT_FALSE(pics.Acknowledge());
    pics.SetIrqLine(c.irq, true);
    EXPECT_FALSE(pics.Acknowledge()) << "a level held high is no new request";
    EndOfInterrupt();
    EXPECT_FALSE(pics.Acknowledge());
    pics.SetIrqLine(c.irq, false);
    pics.SetIrqLine(c.irq, true);
    delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->irq, c.irq);
}

INSTANTIATE_TEST_SUITE_P(Lines, PicEdge,
                         ::testing::Values(EdgeCase{"Irq4OnTheMaster", 4, 0x0C}, EdgeCase{"Irq10OnTheSlave", 10, 0x72}),
                         NameOfCase);

TEST_F(Pic, MaskedRequestWaitsUntilUnmasked)
{
    pics.Write(::Pic::MasterMask, 0x10);
    pics.SetIrqLine(4, true);
    pics.SetIrqLine(4, false);
    EXPECT_FALSE(pics.Acknowledge());
    EXPECT_EQ(pics.Master().RequestRegister(), 0x10);
    pics.Write(::Pic::MasterMask, 0x00);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->irq, 4);
}

TEST_F(Pic, InServiceBlocksEqualAndLowerPriority)
{
    pics.SetIrqLine(4, true);
    ASSERT_TRUE(pics.Acknowledge());
    pics.SetIrqLine(5, true);
    EXPECT_FALSE(pics.Acknowledge());
    // A higher priority request nests.
    pics.SetIrqLine(3, true);
    auto nested = pics.Acknowledge();
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->irq, 3);
    EXPECT_EQ(pics.Master().InServiceRegister(), 0x18);
    // Non-specific EOI ends the highest in service: IRQ 3 first.
    pics.Write(::Pic::MasterCommand, ::Pic::NonSpecificEoi);
    EXPECT_EQ(pics.Master().InServiceRegister(), 0x10);
    EXPECT_FALSE(pics.Acknowledge());
    pics.Write(::Pic::MasterCommand, ::Pic::NonSpecificEoi);
    auto next = pics.Acknowledge();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->irq, 5);
}

TEST_F(Pic, SlaveRequestsComeThroughTheCascadeWithTheirVectors)
{
    pics.SetIrqLine(10, true);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->irq, 10);
    EXPECT_EQ(delivery->vector, 0x72);
    EXPECT_EQ(pics.Master().InServiceRegister(), 0x04);
    EXPECT_EQ(pics.Slave().InServiceRegister(), 0x04);
    pics.Write(::Pic::SlaveCommand, ::Pic::NonSpecificEoi);
    pics.Write(::Pic::MasterCommand, ::Pic::NonSpecificEoi);
    EXPECT_EQ(pics.Master().InServiceRegister(), 0);
    EXPECT_EQ(pics.Slave().InServiceRegister(), 0);
}

TEST_F(Pic, SlaveRequestNeedsTheCascadeInputUnmasked)
{
    pics.Write(::Pic::MasterMask, 0x04);
    pics.SetIrqLine(15, true);
    EXPECT_FALSE(pics.Acknowledge());
    pics.Write(::Pic::MasterMask, 0x00);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->vector, 0x77);
}

TEST_F(Pic, MaskRegisterChangeLeavesTheOtherControllerAlone)
{
    pics.Write(::Pic::SlaveMask, 0xFB);
    EXPECT_EQ(pics.Read(::Pic::SlaveMask), 0xFB);
    EXPECT_EQ(pics.Read(::Pic::MasterMask), 0x00);
}

TEST_F(Pic, Ocw3SelectsWhichRegisterTheCommandPortReads)
{
    pics.SetIrqLine(3, true);
    pics.SetIrqLine(4, true);
    EXPECT_EQ(pics.Read(::Pic::MasterCommand), 0x18);
    ASSERT_TRUE(pics.Acknowledge());
    pics.Write(::Pic::MasterCommand, ::Pic::Ocw3Select | ::Pic::Ocw3ReadRegister | ::Pic::Ocw3ReadInService);
    EXPECT_EQ(pics.Read(::Pic::MasterCommand), 0x08);
    pics.Write(::Pic::MasterCommand, ::Pic::Ocw3Select | ::Pic::Ocw3ReadRegister);
    EXPECT_EQ(pics.Read(::Pic::MasterCommand), 0x10);
}

TEST_F(Pic, SpecificEoiEndsTheNamedLevel)
{
    pics.SetIrqLine(4, true);
    ASSERT_TRUE(pics.Acknowledge());
    pics.SetIrqLine(1, true);
    ASSERT_TRUE(pics.Acknowledge());
    pics.Write(::Pic::MasterCommand, ::Pic::Ocw2EndOfInterrupt | ::Pic::Ocw2Specific | 4);
    EXPECT_EQ(pics.Master().InServiceRegister(), 0x02);
}

TEST_F(Pic, InitializationSetsTheVectorBase)
{
    pics.Write(::Pic::MasterCommand, ::Pic::Icw1Select | ::Pic::Icw1NeedsIcw4);
    pics.Write(::Pic::MasterMask, 0x50); // ICW2: vector base
    pics.Write(::Pic::MasterMask, 0x04); // ICW3: slave on IRQ 2
    pics.Write(::Pic::MasterMask, 0x01); // ICW4: 8086 mode
    EXPECT_EQ(pics.Read(::Pic::MasterMask), 0x00);
    pics.Write(::Pic::MasterMask, 0xEF);
    pics.SetIrqLine(4, true);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->vector, 0x54);
}

} // namespace
