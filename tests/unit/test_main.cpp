#include <gtest/gtest.h>

#include <QCoreApplication>

// The serial control lives on Qt's event loop, so every link test has an
// application object.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
