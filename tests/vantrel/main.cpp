#include <QApplication>
#include <QNetworkProxyFactory>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  // Headless unless told otherwise, and never through a proxy: the server is local.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    qunsetenv(name);
  QApplication app(argc, argv);
  setlocale(LC_NUMERIC, "C");
  QNetworkProxyFactory::setUseSystemConfiguration(false);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
