#include <QApplication>

#include "app/Application.h"
#include "app/ComandoRemoto.h"
#include "app/ShutdownGuard.h"
#include "data/DM_Sonopaine.h"

int main(int argc, char** argv) {
  // `--tocar`: a press sent to the running soundboard, and nothing more.
  if (const std::optional<int> codigo = sono::app::comandoDeLinha(argc, argv)) return *codigo;
  sono::app::ShutdownGuard::blockTerminationSignals();
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kyrel Sonopaine"));
  sono::app::Application app(QCoreApplication::applicationDirPath());
  const sono::app::ShutdownGuard guard([&app] {
    // At exit without our own shutdown: commit and detach, nothing else.
    app.dataModule().DB_KyrelPlay->close();
    app.dataModule().DB_Audio->close();
  });
  app.show();
  return QApplication::exec();
}
