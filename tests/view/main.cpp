// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <gtest/gtest.h>

#include "radio/links.h"

int main(int argc, char** argv)
{
    // ctest sets this too, but test discovery runs the binary at build time
    // where there may be no display at all.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // The links linked in, not the module beside the program.
    radio::useLinks(radio::builtin::links());
    return RUN_ALL_TESTS();
}
