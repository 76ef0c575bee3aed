#pragma once
// The remote trigger's little protocol: a client (Sonopaine --tocar ...)
// sends one line, "TOCAR " and the argument, in UTF-8; the running program
// answers one line, "ok" or what went wrong. An argument of digits alone is
// a board place (1 the first button); anything else is a button's
// description, matched whole without regard to letter case or blanks
// around it, the first on the board winning.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sono::aovivo {

// Longest request line taken, in bytes (the line break included).
constexpr int kMaxPedido = 4096;

// The answer of a program whose sound device has gone away: the press was
// refused, and the trigger says so with an exit code of its own.
inline const QString kRespostaSemSaida = QStringLiteral("sem saída de áudio");

QByteArray MontarPedido(const QString& argumento);

// The request of a second start: the running program brings its window to
// the front and answers "ok", a tab and a text for the operator.
inline constexpr char kPedidoMostrar[] = "MOSTRAR\n";

// The argument of a request line (its line break optional); false for
// anything else, with the reason in `erro`.
bool LerPedido(const QByteArray& linha, QString& argumento, QString& erro);

// The board index the argument names among the buttons described by
// `descricoes` (in board order); −1 with the reason in `erro`.
int LocalizarBotao(const QString& argumento, const QStringList& descricoes, QString& erro);

}  // namespace sono::aovivo
