// The desktop tests run on a desktop of their own, started before the first test.
#include <gtest/gtest.h>

#include "desktop_environment.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vantor::testing::DesktopEnvironment);
    return RUN_ALL_TESTS();
}
