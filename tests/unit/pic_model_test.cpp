#include <gtest/gtest.h>

#include "platform/virtual_pc/pc/pic_model.h"
#include "platform/pic_registers.h"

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

TEST_F(Pic, RequestLatchesOnTheRisingEdgeOnly)
{
    pics.SetIrqLine(4, true);
    auto delivery = pics.Acknowledge();
    ASSERT_TRUE(delivery);
    EXPECT_EQ(delivery->irq, 4);
    EXPECT_EQ(delivery->vector, 0x0C);
    pics.Write(::Pic::MasterCommand, ::Pic::NonSpecificEoi);
    // The line is still high: no new edge, no new request.
    EXPECT_FALSE(pics.Acknowledge());
    pics.SetIrqLine(4, false);
    pics.SetIrqLine(4, true);
    EXPECT_TRUE(pics.Acknowledge());
}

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
