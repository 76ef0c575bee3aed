#include "update/ExecucaoAtualizacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimer>

#include "data/DM_Sonopaine.h"
#include "platform/firebird/FbError.h"
#include "platform/ini/IniFile.h"
#include "platform/net/HttpClient.h"
#include "platform/net/PageFetcher.h"
#include "platform/text/CodePage.h"
#include "platform/text/FileLookup.h"
#include "update/Arquivos.h"
#include "update/Autenticacao.h"
#include "update/Identificacao.h"
#include "update/InstalacaoPacote.h"
#include "update/Pastas.h"
#include "update/Progresso.h"
#include "update/Protocolo.h"

namespace sono::update {

using net::PageFetcher;
using net::PageResult;

namespace {

// A probe's answer is a page; nothing larger is read.
constexpr qint64 kMaxSonda = 1 << 20;
// The probe and every answer of the server end within this, whole.
constexpr int kLimiteRespostaMs = 8000;
// Longest silence of the server during the package's transfer.
constexpr int kSilencioPacoteMs = 30000;
// The package: a minute, plus what its size takes at 32 KiB/s (a studio's
// slowest line); a server slower than that on average is cut.
constexpr int kLimiteBasePacoteMs = 60000;
constexpr qint64 kTaxaMinimaPacote = 32 * 1024;
constexpr qint64 kMaxAssinatura = 4096;
// How long a request left running by a finished run may go on.
constexpr int kVidaPedidoAvulso = 60000;

// The identity answer: the three refusals are told, anything else is the
// identifier, stored and returned (null when nothing was stored). A page
// that did not load is the empty answer, never an identifier.
QString tratarIdentificacao(TDM& dm, const PageResult& r, const TextosAtualizacao& t, PerguntasAtualizacao& p) {
  const QString resposta = r.ok ? r.answer : QString();
  switch (classificarRespostaIdentificacao(resposta)) {
    case RespostaIdentificacao::Vazia:
      p.informar(t.erroNaoPossivelEfetuarAtualizacao);
      return {};
    case RespostaIdentificacao::ClienteNaoEncontrado:
      p.informar(t.clienteNaoEncontrado);
      return {};
    case RespostaIdentificacao::SemPermissao:
      p.informar(t.clienteSemPermissaoAtualizacoes);
      return {};
    case RespostaIdentificacao::Identificador:
      break;
  }
  try {
    return gravarIdentificacao(dm, resposta);
  } catch (const fb::FbError& e) {
    p.relatarErro(e.message());
    return {};
  }
}

}  // namespace

TExecucaoAtualizacao::TExecucaoAtualizacao(TDM& dm, const QString& pastaPrograma,
                                           std::shared_ptr<PerguntasAtualizacao> perguntas, QObject* parent)
    : QObject(parent),
      dm_(dm),
      pasta_(pastaPrograma),
      perguntas_(std::move(perguntas)),
      textos_(std::make_shared<TextosAtualizacao>()) {
  icones_.fill(Pendente);
  pedidoVersao_ = new PageFetcher(this);
  pedidoVersao_->setObjectName(QStringLiteral("WebBrowser1"));
  identidade_ = new PageFetcher(this);
  identidade_->setObjectName(QStringLiteral("WebBrowserBuscaGUID"));
  relatorio_ = new PageFetcher(this);
  relatorio_->setObjectName(QStringLiteral("WebBrowser2"));
  for (PageFetcher* f : {pedidoVersao_, identidade_, relatorio_}) f->setTimeLimit(kLimiteRespostaMs);
  http_ = new net::HttpClient(this);
  http_->setObjectName(QStringLiteral("IdHTTP1"));
  // Every wait handles the event loop, so the window's Fechar ends the run
  // at any moment.
  http_->setAntiFreeze(true);

  connect(pedidoVersao_, &PageFetcher::navigateComplete, this, &TExecucaoAtualizacao::respostaVersao);
  // The identity answer is stored even when it comes after the run has
  // gone (its request then lives on without it).
  const QPointer<TExecucaoAtualizacao> self(this);
  const QPointer<TDM> modulo(&dm_);
  connect(identidade_, &PageFetcher::navigateComplete, identidade_,
          [self, modulo, p = perguntas_, t = textos_](const PageResult& r) {
            if (self)
              self->respostaIdentificacao(r);
            else if (modulo)
              tratarIdentificacao(*modulo, r, *t, *p);
          });
  connect(http_, &net::HttpClient::workBegin, this, &TExecucaoAtualizacao::inicioTransferencia);
  connect(http_, &net::HttpClient::work, this, &TExecucaoAtualizacao::andamentoTransferencia);
  connect(http_, &net::HttpClient::workEnd, this, &TExecucaoAtualizacao::fimTransferencia);
}

TExecucaoAtualizacao::~TExecucaoAtualizacao() {
  cancelar();
  liberarPedidos();
}

void TExecucaoAtualizacao::setTextos(const TextosAtualizacao& textos) { *textos_ = textos; }

void TExecucaoAtualizacao::liberarPedidos() {
  // The identity request and the installation report are not the run's to
  // cancel: they finish on their own and then go.
  for (PageFetcher* f : {identidade_, relatorio_}) {
    if (!f->busy()) continue;
    f->setParent(QCoreApplication::instance());
    connect(f, &PageFetcher::navigateComplete, f, &QObject::deleteLater, Qt::QueuedConnection);
    QTimer::singleShot(kVidaPedidoAvulso, f, &QObject::deleteLater);
  }
}

QString TExecucaoAtualizacao::pastaPacote() const { return text::findCaseInsensitive(pasta_, kPastaAtualizacoes); }

QUrl TExecucaoAtualizacao::url(const QString& caminho) const {
  return urlNoServidor(dm_.ServidorAtualizacao, caminho);
}

void TExecucaoAtualizacao::definirIcone(int i, IconeEtapa icone) {
  if (i < 0 || i >= kEtapas) return;
  icones_[static_cast<std::size_t>(i)] = icone;
  emit etapa(static_cast<Etapa>(i), icone);
}

void TExecucaoAtualizacao::marcar(int etapa, bool falhou) {
  // Not failed: the step under way and the one before it done (one past
  // the last: every step done). Failed: it and every later step.
  if (!falhou) {
    if (etapa < kEtapas) definirIcone(etapa, EmAndamento);
    if (etapa >= 1) definirIcone(etapa - 1, Feita);
  } else {
    emit mostradorLimpo();
    emit inicioHabilitado(true);
    for (int i = qMax(0, etapa); i < kEtapas; ++i) definirIcone(i, Falhou);
  }
}

void TExecucaoAtualizacao::reiniciarEtapas() {
  falhou_ = true;
  http_->disconnectFromServer();
  for (int i = 0; i < kEtapas; ++i) definirIcone(i, Pendente);
  emit inicioHabilitado(true);
  falhou_ = false;
}

void TExecucaoAtualizacao::iniciar() {
  if (emExecucao_) return;
  emExecucao_ = true;
  fechando_ = false;
  encerrada_ = false;
  limparPasta(comSeparadorFinal(pastaPacote()));
  emit mostradorLimpo();
  reiniciarEtapas();
  emit inicioHabilitado(false);
  marcarEtapa(Etapa::Conexao, false);
  bool falhou = false;
  try {
    http_->setAntiFreeze(true);
    http_->setInactivityTimeout(kLimiteRespostaMs);
    http_->setTotalTimeout(kLimiteRespostaMs);
    http_->setMinimumRate(0);
    const net::HttpResult sonda = http_->get(url(caminhoSonda()), static_cast<QIODevice*>(nullptr), kMaxSonda);
    if (fechando_) {
      emExecucao_ = false;
      return;
    }
    if (!sonda.ok) {
      qWarning("Update server probe: %s", qUtf8Printable(sonda.error));
      falhou = true;
    } else {
      emit status(textos_->conectado);
      marcarEtapa(Etapa::Verificacao, false);
      verificarVersao();
    }
  } catch (const std::exception& e) {
    qWarning("Update check: %s", e.what());
    falhou = true;
  }
  emExecucao_ = false;
  if (falhou) {
    falhou_ = true;
    marcarEtapa(Etapa::Conexao, true);
    informar(textos_->erroNaoPossivelEfetuarAtualizacao);
  }
  // Told only when the server was not reached at all.
  if (!http_->connected()) informar(textos_->naoHaConexaoComInternet);
}

void TExecucaoAtualizacao::cancelar() {
  // A transfer in progress is dropped without a word; the run ends there.
  fechando_ = true;
  http_->abort();
  pedidoVersao_->stop();
  if (instalacao_) instalacao_->parar();
  encerrada_ = true;
}

void TExecucaoAtualizacao::reler() {
  // The files and the script are in place by now: a main connection cut
  // meanwhile (the database kept waiting past its bound) does not undo the
  // installation; the identity is read on a connection of its own instead.
  try {
    lerIdentificacao();
  } catch (const fb::FbError& e) {
    qWarning("Re-reading the identity after the update: %s", qUtf8Printable(e.message()));
    lerIdentificacao(update::lerIdentificacaoAvulsa(dm_));
  }
}

void TExecucaoAtualizacao::lerIdentificacao() { lerIdentificacao(update::lerIdentificacao(dm_)); }

void TExecucaoAtualizacao::lerIdentificacao(const Identificacao& id) {
  guid_ = id.guid;
  versao_ = id.versao;
  // Not identified yet: the server is asked for an identifier, without
  // waiting for it (its answer is stored when it comes).
  if (identificadorEmBranco(guid_)) {
    const QString cpfCnpj = perguntas_->informarCpfCnpj(textos_->informeCpfCnpj);
    identidade_->navigate(url(caminhoIdentificacao(cpfCnpj)));
  }
}

void TExecucaoAtualizacao::verificarVersao() {
  lerIdentificacao();
  pedidoVersao_->navigate(url(caminhoVersaoJanela(versao_, guid_)));
}

void TExecucaoAtualizacao::respostaIdentificacao(const PageResult& r) {
  const QString guid = tratarIdentificacao(dm_, r, *textos_, *perguntas_);
  if (!guid.isNull()) guid_ = guid;
}

void TExecucaoAtualizacao::respostaVersao(const PageResult& r) {
  if (fechando_) return;
  resposta_ = r.answer;
  // A page that did not load (an HTTP error, no network) answers nothing.
  const RespostaVersao tipo = r.ok ? classificarRespostaVersao(resposta_) : RespostaVersao::Invalida;
  if (!r.ok) qWarning("Version query: %s", qUtf8Printable(r.error));
  switch (tipo) {
    case RespostaVersao::Nada:
      informar(textos_->naoHaAtualizacoesDisponiveis);
      falhou_ = true;
      marcarEtapa(Etapa::Verificacao, true);
      reiniciarEtapas();
      return;
    case RespostaVersao::SemPermissao:
      falhou_ = true;
      marcarEtapa(Etapa::Verificacao, true);
      informar(textos_->clienteSemPermissaoAtualizacoes);
      return;
    case RespostaVersao::Erro:
    case RespostaVersao::Invalida:
      falhou_ = true;
      marcarEtapa(Etapa::Verificacao, true);
      informar(textos_->naoPossivelBaixarArquivoAtualizacao);
      return;
    case RespostaVersao::Pacote:
      break;
  }
  emExecucao_ = true;
  baixarPacote();
  emExecucao_ = false;
  http_->disconnectFromServer();
  if (!encerrada_) emit inicioHabilitado(true);
}

void TExecucaoAtualizacao::baixarPacote() {
  QString pasta = pastaPacote();
  if (!pastaPacoteSegura(pasta)) {
    falharDownload(textos_->naoPossivelEfetuarAtualizacao);
    return;
  }
  if (!QFileInfo(pasta).isDir()) {
    QDir(pasta_).mkdir(kPastaAtualizacoes);
    pasta = pastaPacote();
  }
  pedidoVersao_->stop();
  marcarEtapa(Etapa::Download, false);

  // Received into a temporary file beside the package, renamed into place
  // only when the transfer is complete: a broken download leaves nothing.
  const TextosAtualizacao& t = *textos_;
  QSaveFile arquivo(text::findCaseInsensitive(pasta, kArquivoPacote));
  if (!arquivo.open(QIODevice::WriteOnly)) {
    qWarning("Update package: %s", qUtf8Printable(arquivo.errorString()));
    falharDownload(t.naoPossivelCompletarDownloadAtualizacoes + QStringLiteral("\r\r") + motivoArquivo(arquivo, pasta));
    return;
  }
  http_->setInactivityTimeout(kSilencioPacoteMs);
  http_->setTotalTimeout(kLimiteBasePacoteMs);
  http_->setMinimumRate(kTaxaMinimaPacote);
  const QUrl endereco = url(caminhoPacote(resposta_));
  const net::HttpResult r = http_->get(endereco, &arquivo, LimitePacote);
  if (fechando_ || r.cancelled) {
    arquivo.cancelWriting();
    return;
  }
  if (r.tooLarge) {
    arquivo.cancelWriting();
    falharDownload(t.naoPossivelBaixarArquivoAtualizacao);
    return;
  }
  if (!r.ok) {
    qWarning("Update package: %s", qUtf8Printable(r.error));
    const QString motivo = r.sinkFailed ? motivoArquivo(arquivo, pasta) : motivoRede(r);
    arquivo.cancelWriting();
    falharDownload(t.naoPossivelCompletarDownloadAtualizacoes + QStringLiteral("\r\r") + motivo);
    return;
  }
  if (!arquivo.commit()) {
    qWarning("Update package: %s", qUtf8Printable(arquivo.errorString()));
    falharDownload(t.naoPossivelCompletarDownloadAtualizacoes + QStringLiteral("\r\r") + motivoArquivo(arquivo, pasta));
    return;
  }
  if (!autenticarPacote(endereco)) return;
  instalar(resposta_);
}

void TExecucaoAtualizacao::falharDownload(const QString& texto) {
  falhou_ = true;
  marcarEtapa(Etapa::Download, true);
  informar(texto);
  limparPasta(comSeparadorFinal(pastaPacote()));
}

void TExecucaoAtualizacao::downloadParado() {
  falharDownload(textos_->naoPossivelCompletarDownloadAtualizacoes + QStringLiteral("\r\r") +
                 textos_->porFavorTenteNovamente);
}

QString TExecucaoAtualizacao::motivoArquivo(const QFileDevice& arquivo, const QString& pasta) const {
  // A full disk: the file system's own words would be English, and a
  // buffered write may report it only when the file is flushed.
  const QStorageInfo disco(pasta);
  const bool cheio = arquivo.error() == QFileDevice::ResourceError ||
                     (disco.isValid() && disco.bytesAvailable() >= 0 && disco.bytesAvailable() < 64 * 1024);
  return cheio ? textos_->semEspacoDisco : textos_->porFavorTenteNovamente;
}

QString TExecucaoAtualizacao::motivoRede(const net::HttpResult& r) const {
  if (r.timedOut) return textos_->servidorNaoRespondeu;
  if (r.closedEarly || r.malformed) return textos_->conexaoInterrompida;
  if (r.reached) return textos_->servidorRecusouPedido + QStringLiteral(" (HTTP %1)").arg(r.status);
  return textos_->naoHaConexaoComInternet;
}

bool TExecucaoAtualizacao::autenticarPacote(const QUrl& endereco) {
  Pacote p;
  p.arquivo = text::findCaseInsensitive(pastaPacote(), kArquivoPacote);
  p.nomeServidor = resposta_;
  p.versaoInstalada = versao_;
  // The client verified the certificate and the host name, or the transfer failed.
  p.https = endereco.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
  // Read when asked, so a maker's server that starts signing is trusted
  // without the opt-out as soon as the key is removed from the file.
  if (const auto ini = ini::IniFile::load(dm_.iniPath()))
    p.aceitaSemAssinatura = valorAceita(text::fromAnsi(ini->value("ATUALIZACAO", kChaveAceitarSemAssinatura)));
  const QString chave = text::findCaseInsensitive(pasta_, kChavePublica);
  if (QFileInfo(chave).exists() || QFileInfo(chave).isSymLink()) {
    QFile f(chave);
    p.chavePublica = f.open(QIODevice::ReadOnly) ? f.read(4096) : QByteArray();
    // The signature comes from beside the package.
    QByteArray assinatura;
    http_->setInactivityTimeout(kLimiteRespostaMs);
    http_->setTotalTimeout(kLimiteRespostaMs);
    http_->setMinimumRate(0);
    const net::HttpResult s = http_->get(url(caminhoAssinatura(resposta_)), &assinatura, kMaxAssinatura);
    if (fechando_ || s.cancelled) return false;
    if (s.ok)
      p.assinatura = assinatura;
    else
      qWarning("Package signature: %s", qUtf8Printable(s.error));
  }
  const Autenticidade a = autenticar(p);
  const QString* motivo = nullptr;
  switch (a) {
    case Autenticidade::Aceito:
      if (!p.chavePublica && !p.https)
        qWarning("Update package %s installed without a signature, as BaseKyrel.ini allows",
                 qUtf8Printable(resposta_));
      return true;
    case Autenticidade::SemAutenticacao:
      motivo = &textos_->pacoteNaoAutenticado;
      break;
    case Autenticidade::VersaoNaoMaisNova:
      motivo = &textos_->versaoNaoMaisNova;
      break;
    case Autenticidade::AssinaturaInvalida:
    case Autenticidade::FormatoAntigo:
    case Autenticidade::NomeDiferente:
      motivo = &textos_->assinaturaNaoConfere;
      break;
  }
  qWarning("Update package %s refused (%d)", qUtf8Printable(resposta_), int(a));
  falharDownload(textos_->naoPossivelEfetuarAtualizacao + QStringLiteral("\r\r") + *motivo);
  return false;
}

void TExecucaoAtualizacao::instalar(const QString& nomeServidor) {
  resposta_ = nomeServidor;
  if (falhou_) return;
  const TextosAtualizacao t = *textos_;
  TInstalacaoPacote instalacao(pasta_, pastaPacote(), *perguntas_, t);
  instalacao.progresso = [this](double f) { emit progresso(f); };
  instalacao_ = &instalacao;
  if (fechando_) instalacao.parar();
  marcarEtapa(Etapa::Descompactacao, false);
  emit status(t.descompactando);
  QCoreApplication::processEvents();
  emit ocupado(true);
  const bool descompactado = instalacao.descompactar();
  emit ocupado(false);
  if (!descompactado) {
    if (!fechando_) {
      falhou_ = true;
      marcarEtapa(Etapa::Descompactacao, true);
      informar(t.naoPossivelEfetuarAtualizacao + QStringLiteral("\r\r") + t.erroDescompactarArquivoAtualizacao);
    }
    // (Closed while the archive was read: nothing was installed.)
  } else {
    QString detalhe;
    try {
      marcarEtapa(Etapa::Sistema, false);
      instalacao.substituirArquivos();
      marcarEtapa(Etapa::BancoDados, false);
      QCoreApplication::processEvents();
      instalacao.atualizarBancoDados();
      marcarEtapa(Etapa::Finalizacao, false);
      reler();
      relatorio_->navigate(url(caminhoRelatorioInstalacao(versao_, guid_)));
    } catch (const InstalacaoCancelada&) {
      falhou_ = true;
      detalhe = t.arquivosRestaurados;
    } catch (const BancoNaoRespondeu&) {
      falhou_ = true;
      detalhe = t.bancoNaoRespondeu;
    } catch (const FalhaInstalacao& e) {
      qWarning("Installing the update: %s", e.what());
      falhou_ = true;
      detalhe = t.arquivosRestaurados;
    } catch (const std::exception& e) {
      qWarning("Installing the update: %s", e.what());
      falhou_ = true;
    }
    if (falhou_ && !fechando_) {
      marcarEtapa(Etapa::Sistema, true);
      informar(detalhe.isEmpty() ? t.naoPossivelEfetuarAtualizacao
                                 : t.naoPossivelEfetuarAtualizacao + QStringLiteral("\r\r") + detalhe);
    }
  }
  instalacao_ = nullptr;
  const bool instalada = !falhou_ && !fechando_;
  if (instalada) {
    marcar(kEtapas, false);
    emit status(t.concluido);
    informar(t.atualizacaoConcluidaSucesso + QStringLiteral("\r\r") + t.reinicieSistemaParaAtualizacoesTenhamEfeito);
  }
  limparPasta(comSeparadorFinal(pastaPacote()));
  const bool avisar = !encerrada_;
  encerrada_ = true;
  if (avisar) emit terminada(instalada);
}

void TExecucaoAtualizacao::inicioTransferencia(qint64 total) {
  inicio_.start();
  taxa_ = 0;
  total_ = total;
  http_->setAntiFreeze(true);
  emit transferenciaIniciada(total_);
}

void TExecucaoAtualizacao::andamentoTransferencia(qint64 recebidos) {
  taxa_ = taxaKBs(recebidos, inicio_.isValid() ? inicio_.elapsed() : 0, taxa_);
  emit status(textos_->taxaTransferencia + u' ' + formatarTaxa(taxa_));
  emit transferencia(recebidos, total_);
}

void TExecucaoAtualizacao::fimTransferencia() {
  emit status(textos_->transferenciaCompleta);
  total_ = 0;
  taxa_ = 0;
  emit transferenciaTerminada();
  QCoreApplication::processEvents();
}

}  // namespace sono::update
