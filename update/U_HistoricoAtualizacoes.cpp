/*
 * Builds the update history window: a fixed-size dialog with an embedded browser above a panel
 * holding the Sair button, centred on its parent's screen. The page is loaded on every show, from
 * the address built out of the data module's version and update server. Esc closes the window
 * whether the dialog or the page has focus, because an event filter sits on the browser view and
 * on every child it makes, including children added later. The browser's sandbox setting is
 * decided before the view exists.
 */
#include "update/U_HistoricoAtualizacoes.h"

#include "data/DM_Sonopaine.h"
#include "update/Identificacao.h"
#include "update/Protocolo.h"

#include <unistd.h>

#include <QChildEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace sono::update {

void prepararNavegadorEmbutido() {
  // Only set when absent, so a value already in the environment is kept as it is.
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

}  // namespace sono::update

TFrmHistoricoAtualizacoes::TFrmHistoricoAtualizacoes(TDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
  sono::update::prepararNavegadorEmbutido();
  setObjectName(QStringLiteral("FrmHistoricoAtualizacoes"));
  setWindowTitle(QStringLiteral("Histórico de Atualizações"));
  // Every close (Sair, Esc or the title bar) frees the dialog, so no pointer to it may be kept
  // after closing.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  setFixedSize(684, 462);

  auto* v = new QVBoxLayout(this);
  v->setContentsMargins(0, 0, 0, 0);
  v->setSpacing(0);
  webHistoricoAtualizacoes = new QWebEngineView(this);
  webHistoricoAtualizacoes->setObjectName(QStringLiteral("webHistoricoAtualizacoes"));
  webHistoricoAtualizacoes->setContextMenuPolicy(Qt::NoContextMenu);
  // Script on the page cannot open further windows.
  webHistoricoAtualizacoes->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  v->addWidget(webHistoricoAtualizacoes, 1);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFixedHeight(35);
  auto* h = new QHBoxLayout(Panel1);
  h->setContentsMargins(6, 5, 6, 5);
  h->addStretch(1);
  BSair = new QPushButton(QStringLiteral("Sair"), Panel1);
  BSair->setObjectName(QStringLiteral("BSair"));
  BSair->setFixedWidth(80);
  h->addWidget(BSair);
  v->addWidget(Panel1);
  connect(BSair, &QPushButton::clicked, this, &TFrmHistoricoAtualizacoes::BSairClick);

  // The page's keys reach the widget that shows it, a child the browser
  // makes (and may remake) inside the view.
  vigiarTeclas(webHistoricoAtualizacoes);
  // Done after setFixedSize, so rect() already has the final size; without a parent the primary
  // screen is used.
  if (QScreen* s = parent ? parent->screen() : QGuiApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

TFrmHistoricoAtualizacoes::~TFrmHistoricoAtualizacoes() = default;

void TFrmHistoricoAtualizacoes::vigiarTeclas(QObject* o) {
  o->installEventFilter(this);
  // Covers the children that exist now; ones the browser adds later are reached through ChildAdded
  // in eventFilter.
  for (QObject* c : o->children()) vigiarTeclas(c);
}

QUrl TFrmHistoricoAtualizacoes::enderecoPagina() const {
  const sono::update::Identificacao id = sono::update::identificacaoCarregada(dm_);
  return sono::update::urlNoServidor(dm_.ServidorAtualizacao, sono::update::caminhoHistorico(id.versao));
}

// Runs on each show, so showing the window again reloads the page.
void TFrmHistoricoAtualizacoes::FormShow() { webHistoricoAtualizacoes->load(enderecoPagina()); }

void TFrmHistoricoAtualizacoes::BSairClick() { close(); }

bool TFrmHistoricoAtualizacoes::FormKeyDown(int key) {
  if (key != Qt::Key_Escape) return false;
  close();
  return true;
}

void TFrmHistoricoAtualizacoes::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TFrmHistoricoAtualizacoes::keyPressEvent(QKeyEvent* e) {
  if (!FormKeyDown(e->key())) QDialog::keyPressEvent(e);
}

bool TFrmHistoricoAtualizacoes::eventFilter(QObject* watched, QEvent* e) {
  // A new child gets the filter before its key events can arrive, along with any children it
  // already has.
  if (e->type() == QEvent::ChildAdded) vigiarTeclas(static_cast<QChildEvent*>(e)->child());
  // Returning true swallows Esc, so the page never receives it.
  if (e->type() == QEvent::KeyPress && FormKeyDown(static_cast<QKeyEvent*>(e)->key())) return true;
  return QDialog::eventFilter(watched, e);
}
