/*
 * Publishes the main window's board to the web listener and carries out on the UI thread the
 * actions that come back from it. While listening, a timer calls olhar every kIntervaloMs. olhar
 * builds a cheap byte digest (movimento), and only when that changes, or on every
 * kLooksPerFullCheck-th unchanged look, does it build the full snapshot (retrato) through
 * publicar. publicar hands the snapshot over only if its state text or modal flag differs from the
 * last one handed over. agir imitates a click or a list choice and then publishes at once.
 */
#include "remoto/ControleRemoto.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "board/QuadroBotoes.h"
#include "board/U_Sonopaine.h"
#include "platform/audio/AudioSystem.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/Gauge.h"
#include "platform/widgets/ImageList.h"
#include "playback/TocarBotoes.h"
#include "remoto/ServidorRemoto.h"
#include "remoto/U_ControleRemoto.h"

namespace sono::remoto {

// The page, built into the program (web/index.html).
extern const char kPaginaRemoto[];

namespace {

// Combo data other than 1033 and 3082 gives "pt-BR", and so does a missing combo, which falls to
// 1046.
QString idioma(const TFrmSonopaine& janela) {
  switch (janela.CBIdiomas ? janela.CBIdiomas->currentData().toInt() : 1046) {
    case 1033: return QStringLiteral("en-US");
    case 3082: return QStringLiteral("es-ES");
    default: return QStringLiteral("pt-BR");
  }
}

// A null image gives an empty array, which retrato stores as "no picture" for that button.
QByteArray png(const QImage& img) {
  if (img.isNull()) return {};
  QByteArray dados;
  QBuffer b(&dados);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return dados;
}

}  // namespace

TControleRemoto::TControleRemoto(TFrmSonopaine& janela, std::function<void()> pararTudo, QObject* parent)
    : QObject(parent),
      janela_(janela),
      pararTudo_(std::move(pararTudo)),
      // A window of its own (not a child of the main one), so the language
      // change translates it as it does every other window.
      textos_(new TFrmControleRemoto),
      servidor_(new TServidorRemoto(QByteArray(kPaginaRemoto),
                                    [this](const TAcaoRemota& a) { agir(a); }, this)),
      temporizador_(new QTimer(this)) {
  setObjectName(QStringLiteral("ControleRemoto"));
  temporizador_->setInterval(kIntervaloMs);
  // The timer only starts in ligar. Before that, the board reaches the listener only through a
  // rebuild or an action.
  connect(temporizador_, &QTimer::timeout, this, &TControleRemoto::olhar);
  // A rebuilt board has new buttons: their pictures are taken again.
  connect(janela_.quadro(), &board::TQuadroBotoes::montado, this, [this] {
    // Clearing the list of source buttons makes retrato retake every picture, even when the new
    // board has as many buttons as the old one.
    iconesDe_.clear();
    publicar();
  });
}

// textos_ has no parent and is deleted here; servidor_ and temporizador_ are children of this
// object and go with it.
TControleRemoto::~TControleRemoto() { delete textos_; }

QString TControleRemoto::ligar(const QString& endereco, quint16 porta, const QString& codigo) {
  QHostAddress a;
  // Nothing is changed before the address and code are accepted, so a rejected call leaves the
  // current listener running.
  if (!a.setAddress(endereco.trimmed())) return QStringLiteral("endereço inválido: %1").arg(endereco);
  if (codigo.trimmed().isEmpty()) return QStringLiteral("sem código de acesso");
  // Settings saved again as they were: the pages stay connected.
  if (ligado() && endereco_ == a && portaPedida_ == porta && codigo_ == codigo.trimmed()) return {};
  endereco_ = a;
  portaPedida_ = porta;
  codigo_ = codigo.trimmed();
  // Clearing the last state forces this publish through. It is queued to the listener's thread
  // ahead of the blocking listen call, so the listener already holds a board when the first page
  // connects.
  ultimo_.clear();
  publicar();
  const QString motivo = servidor_->escutar(a, porta, codigo.trimmed().toUtf8());
  // The server's escutar stops any previous listener first, so after a failure nothing listens and
  // the timer must stop too.
  if (!motivo.isEmpty()) {
    temporizador_->stop();
    return motivo;
  }
  temporizador_->start();
  return {};
}

void TControleRemoto::desligar() {
  temporizador_->stop();
  servidor_->parar();
}

bool TControleRemoto::ligado() const { return servidor_->escutando(); }
quint16 TControleRemoto::porta() const { return servidor_->porta(); }

std::shared_ptr<TQuadroPublicado> TControleRemoto::retrato() {
  auto q = std::make_shared<TQuadroPublicado>();
  board::TQuadroBotoes* quadro = janela_.quadro();
  playback::TTocadorBotoes* tocador = janela_.tocador();
  const int n = quadro->quantidadeBotoes();
  // The pictures of a new board, taken before any mark of the sequence
  // covers them.
  if (iconesDe_.size() != n) {
    // A picture is taken only for a button whose tag is below 1 and that shows a glyph from its
    // image list. Every other button gets an empty entry, which keeps icones_ aligned with board
    // order.
    icones_.clear();
    iconesDe_.clear();
    for (int i = 0; i < n; ++i) {
      widgets::TRSpeedButton* b = quadro->botao(i);
      const bool proprio = b && b->tag() < 1 && b->images() && b->hasGlyph();
      icones_.append(proprio ? png(b->images()->image(b->imageIndex())) : QByteArray());
      iconesDe_.append(b);
    }
  }
  QJsonArray botoes;
  for (int i = 0; i < n; ++i) {
    widgets::TRSpeedButton* b = quadro->botao(i);
    const playback::TPosicaoTocavel* p = quadro->posicao(i);
    QJsonObject o;
    o.insert(QStringLiteral("posicao"), i + 1);
    o.insert(QStringLiteral("descricao"), quadro->descricao(i));
    o.insert(QStringLiteral("legenda"), b ? b->captionLines().join(u'\n') : QString());
    o.insert(QStringLiteral("icone"), !icones_.value(i).isEmpty());
    // A button counts as sounding only when it has a position with an output that is playing.
    const bool soando = p && p->saida && p->saida->isPlaying();
    o.insert(QStringLiteral("tocando"), soando);
    o.insert(QStringLiteral("abrindo"), p && p->abrindo());
    // The gauge says it: hidden while the button fades out.
    const widgets::TGauge* barra = p ? p->barra.data() : nullptr;
    const bool mostrando = soando && barra && !barra->isHidden();
    o.insert(QStringLiteral("restante"), mostrando ? barra->text() : QString());
    o.insert(QStringLiteral("progresso"), mostrando ? barra->progress() : 0);
    // "finais" is true when the gauge's text colour is anything other than black.
    o.insert(QStringLiteral("finais"), mostrando && barra->foreColor() != QColor(Qt::black));
    o.insert(QStringLiteral("moldura"), b && b->alertFrame());
    o.insert(QStringLiteral("falta"), b && b->cornerMark());
    // The tag is clamped, so a tag of -1 is published as 0.
    o.insert(QStringLiteral("marca"), b ? qMax(0, b->tag()) : 0);
    botoes.append(o);
    q->descricoes << quadro->descricao(i);
  }
  QJsonArray perfis;
  if (QComboBox* cb = janela_.CBPerfil) {
    for (int i = 0; i < cb->count(); ++i) {
      q->chavesPerfis << cb->itemData(i).toString();
      q->nomesPerfis << cb->itemText(i);
      perfis.append(QJsonObject{{QStringLiteral("codigo"), q->chavesPerfis.last()},
                                {QStringLiteral("descricao"), q->nomesPerfis.last()}});
    }
  }
  q->icones = icones_;
  q->semSaida = tocador && !audio::outputAvailable(tocador->placa());
  // janelaAberta is not part of the estado JSON; publicar compares it on its own.
  q->janelaAberta = QApplication::activeModalWidget() != nullptr;
  QJsonObject estado;
  estado.insert(QStringLiteral("perfil"), quadro->perfil());
  estado.insert(QStringLiteral("perfilCodigo"), janela_.CBPerfil ? janela_.CBPerfil->keyValue() : QString());
  estado.insert(QStringLiteral("botoes"), botoes);
  estado.insert(QStringLiteral("perfis"), perfis);
  estado.insert(QStringLiteral("semSaida"), q->semSaida);
  estado.insert(QStringLiteral("marcando"), janela_.CbSequencia && janela_.CbSequencia->isChecked());
  estado.insert(QStringLiteral("sequenciaTocando"), tocador && tocador->SequenciaTocando());
  estado.insert(QStringLiteral("idioma"), idioma(janela_));
  const QJsonObject textos = textos_->textos();
  estado.insert(QStringLiteral("textos"), textos);
  QJsonObject paraPagina = textos;
  // The page's texts carry the language as well, e.g. {"k":"v"} becomes
  // {"k":"v","idioma":"en-US"}.
  paraPagina.insert(QStringLiteral("idioma"), idioma(janela_));
  q->textos = QJsonDocument(paraPagina).toJson(QJsonDocument::Compact);
  q->estado = QJsonDocument(estado).toJson(QJsonDocument::Compact);
  // The profile answer's "atual" is the same key as estado's perfilCodigo.
  q->perfis = QJsonDocument(QJsonObject{{QStringLiteral("perfis"), perfis},
                                        {QStringLiteral("atual"), estado.value(QStringLiteral("perfilCodigo"))}})
                  .toJson(QJsonDocument::Compact);
  return q;
}

QByteArray TControleRemoto::movimento() {
  board::TQuadroBotoes* quadro = janela_.quadro();
  playback::TTocadorBotoes* tocador = janela_.tocador();
  const int n = quadro->quantidadeBotoes();
  QByteArray m;
  // Fields are raw native-endian qint64s and UTF-16 units, never parsed, only compared byte for
  // byte with the previous look. Each text is preceded by its length, so "ab"+"c" and "a"+"bc"
  // differ.
  m.reserve(n * 8 + 64);
  auto numero = [&m](qint64 v) { m.append(reinterpret_cast<const char*>(&v), sizeof v); };
  auto texto = [&](const QString& t) {
    numero(t.size());
    m.append(reinterpret_cast<const char*>(t.constData()), t.size() * qsizetype(sizeof(QChar)));
  };
  numero(n);
  for (int i = 0; i < n; ++i) {
    widgets::TRSpeedButton* b = quadro->botao(i);
    const playback::TPosicaoTocavel* p = quadro->posicao(i);
    const bool soando = p && p->saida && p->saida->isPlaying();
    const widgets::TGauge* barra = p ? p->barra.data() : nullptr;
    const bool mostrando = soando && barra && !barra->isHidden();
    // For example, a sounding button with a visible gauge in black gives bits 0 and 2, i.e. 5.
    const char bits = char(int(soando) | int(p && p->abrindo()) << 1 | int(mostrando) << 2 |
                           int(b && b->alertFrame()) << 3 | int(b && b->cornerMark()) << 4 |
                           int(mostrando && barra->foreColor() != QColor(Qt::black)) << 5);
    m.append(bits);
    // The raw tag is used here, unclamped, so any change of tag counts as movement.
    numero(b ? b->tag() : 0);
    // Progress and time left are added only while the gauge is shown, matching the empty values
    // retrato publishes otherwise.
    if (mostrando) {
      numero(barra->progress());
      texto(barra->text());
    }
  }
  texto(quadro->perfil());
  // Only the count and current index are taken, not the profile names; a rename shows up at the
  // next full check.
  if (QComboBox* cb = janela_.CBPerfil) {
    numero(cb->count());
    numero(cb->currentIndex());
  }
  // The flags byte holds: bit 0, no sound output; bit 1, sequence marking checked; bit 2, sequence
  // playing; bit 3, a modal window open.
  m.append(char(int(tocador && !audio::outputAvailable(tocador->placa())) |
                int(janela_.CbSequencia && janela_.CbSequencia->isChecked()) << 1 |
                int(tocador && tocador->SequenciaTocando()) << 2 |
                int(QApplication::activeModalWidget() != nullptr) << 3));
  texto(idioma(janela_));
  return m;
}

void TControleRemoto::olhar() {
  QByteArray m = movimento();
  // The counter advances only on unchanged looks. After a publish it restarts at 0, looks 1 to 24
  // return early, and look 25 publishes, so a full check runs about every 25 × 40 = 1000 ms.
  if (m == ultimoMovimento_ && ++olharesSemRetrato_ < kLooksPerFullCheck) return;
  ultimoMovimento_ = std::move(m);
  olharesSemRetrato_ = 0;
  publicar();
}

void TControleRemoto::publicar() {
  if (!servidor_) return;
  std::shared_ptr<TQuadroPublicado> q = retrato();
  // Only a change is handed over (and pushed to the pages).
  if (q->estado == ultimo_ && q->janelaAberta == ultimaJanela_) return;
  ultimo_ = q->estado;
  ultimaJanela_ = q->janelaAberta;
  servidor_->publicar(std::move(q));
}

void TControleRemoto::agir(const TAcaoRemota& acao) {
  board::TQuadroBotoes* quadro = janela_.quadro();
  switch (acao.tipo) {
    case TAcaoRemota::Tipo::Tocar: {
      // The board may have been rebuilt since it was published: the press
      // is made only on the button it was meant for.
      if (quadro->descricao(acao.indice) != acao.descricao) return;
      widgets::TRSpeedButton* b = quadro->botao(acao.indice);
      if (!b) return;
      playback::TTocadorBotoes* tocador = janela_.tocador();
      // The terminal is set only around the click, so the player credits this press to the web
      // client and later operator clicks carry no origin.
      if (tocador) tocador->setOrigemToque(acao.terminal);
      // As a click on the board.
      b->click();
      if (tocador) tocador->setOrigemToque({});
      break;
    }
    case TAcaoRemota::Tipo::PararTudo:
      if (pararTudo_) pararTudo_();
      break;
    case TAcaoRemota::Tipo::Perfil: {
      widgets::TDBLookupComboBox* cb = janela_.CBPerfil;
      const int i = cb ? cb->findData(acao.perfil) : -1;
      // A key missing from the list, or an open modal window, drops the change without publishing.
      if (i < 0 || QApplication::activeModalWidget()) return;
      // As the operator's choice in the list.
      emit cb->activated(i);
      break;
    }
    case TAcaoRemota::Tipo::Nenhuma:
      break;
  }
  // Reached after a stop-all, a change of profile or a press that went through, so pages see the
  // result without waiting for the timer.
  publicar();
}

}  // namespace sono::remoto
