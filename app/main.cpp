#include <QApplication>
#include <memory>

#include "aovivo/ComandoRemoto.h"
#include "app/Application.h"
#include "app/ReportingApplication.h"
#include "app/ShutdownGuard.h"
#include "data/DM_Sonopaine.h"

int main(int argc, char** argv) {
  // `--tocar`: a press sent to the running soundboard, and nothing more.
  if (const std::optional<int> codigo = sono::aovivo::comandoDeLinha(argc, argv)) return *codigo;
  // One program per user: a second start brings the first one's window to
  // the front and ends, before it opens the database or takes the socket.
  if (const std::optional<QString> aviso = sono::aovivo::trazerInstanciaAberta())
    return sono::aovivo::avisarInstanciaAberta(argc, argv, *aviso);
  sono::app::ShutdownGuard::blockTerminationSignals();
  sono::app::ReportingApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Kyrel Sonopaine"));
  std::unique_ptr<sono::app::Application> app;
  // Before the start sequence: its error boxes must yield to a signal too.
  sono::app::ShutdownGuard guard([&app] {
    // At exit without our own shutdown: commit and detach, nothing else.
    if (!app) return;
    app->dataModule().DB_KyrelPlay->close();
    app->dataModule().DB_Audio->close();
  });
  app = std::make_unique<sono::app::Application>(QCoreApplication::applicationDirPath());
  guard.closeConnectionsAtExit();
  int code = 0;
  if (!guard.terminationRequested()) app->show();
  if (!guard.terminationRequested()) code = QApplication::exec();
  // Windows first, the data module last: its connections commit as they close.
  app.reset();
  return code;
}
