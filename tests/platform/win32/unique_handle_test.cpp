// UniqueHandle on real handles. A file opened without sharing cannot be opened a second
// time, so whether a second open is a sharing violation tells whether the first handle is
// still open.
#include "platform/win32/unique_handle.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "win_test_support.h"

namespace areaflag::platform {
namespace {

class WinUniqueHandleTest : public areaflag::testing::WinDirectoryTest {
  protected:
    void SetUp() override {
        WinDirectoryTest::SetUp();
        name_ = Path("HELD.DAT");
        areaflag::testing::WriteBytes(name_, areaflag::testing::Pattern(10, 1));
    }

    HANDLE OpenAlone() const {
        return ::CreateFileA(name_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    bool IsHeld() const {
        const HANDLE probe = OpenAlone();
        if (probe == INVALID_HANDLE_VALUE)
            return ::GetLastError() == ERROR_SHARING_VIOLATION;
        ::CloseHandle(probe);
        return false;
    }

    std::string name_;
};

TEST_F(WinUniqueHandleTest, ClosesWhatItHoldsAtTheEndAndHandsItOnWhenMoved) {
    {
        UniqueHandle first(OpenAlone());
        ASSERT_TRUE(first.IsOpen());
        EXPECT_TRUE(IsHeld());
        UniqueHandle second(std::move(first));
        EXPECT_FALSE(first.IsOpen());
        EXPECT_TRUE(second.IsOpen());
        EXPECT_TRUE(IsHeld());
        first = std::move(second);
        EXPECT_TRUE(first.IsOpen());
        EXPECT_TRUE(IsHeld());
    }
    EXPECT_FALSE(IsHeld());

    // A new handle in place of the one held closes that one.
    UniqueHandle holder(OpenAlone());
    ASSERT_TRUE(holder.IsOpen());
    holder.Reset(::CreateFileA(Path("OTHER.DAT").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    EXPECT_TRUE(holder.IsOpen());
    EXPECT_FALSE(IsHeld());
    holder.Reset();
    EXPECT_FALSE(holder.IsOpen());
    EXPECT_TRUE(::DeleteFileA(Path("OTHER.DAT").c_str()));

    // Neither way the API says "no handle" counts as one.
    EXPECT_FALSE(UniqueHandle(nullptr).IsOpen());
    EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE).IsOpen());
    EXPECT_FALSE(UniqueHandle().IsOpen());
}

TEST_F(WinUniqueHandleTest, CloseTellsWhetherTheSystemTookItAndReleaseKeepsTheHandleOpen) {
    UniqueHandle closed(OpenAlone());
    ASSERT_TRUE(closed.IsOpen());
    EXPECT_TRUE(closed.Close());
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_FALSE(IsHeld());
    EXPECT_TRUE(closed.Close());  // nothing held: nothing to refuse

    UniqueHandle released(OpenAlone());
    const HANDLE raw = released.Release();
    EXPECT_FALSE(released.IsOpen());
    EXPECT_TRUE(IsHeld());
    ASSERT_TRUE(::CloseHandle(raw));
    EXPECT_FALSE(IsHeld());
}

}  // namespace
}  // namespace areaflag::platform
