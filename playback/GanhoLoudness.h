#pragma once
// The gain a file plays at under a loudness target: what brings its
// integrated loudness to the target, but never more than keeps its true
// peak at or under kTetoPico. Without a target, or for a file not measured
// (or silent), unity.

#include <QString>
#include <optional>

#include "platform/audio/LoudnessMeter.h"

namespace sono::playback {

constexpr double kTetoPicoDbtp = -1.0;

// The gain in dB for a file of loudness `m` under `alvo` (LUFS); none when
// there is no target or nothing to go by.
std::optional<double> GanhoLoudnessDb(std::optional<double> alvo, const std::optional<audio::Loudness>& m);

// dB to a linear factor (none: unity).
double FatorGanho(std::optional<double> db);

// The terminal setting `AlvoLoudness` as stored: a number in LUFS; absent,
// empty or not a number within −70 … 0: off.
std::optional<double> LerAlvoLoudness(const QString& texto);
QString TextoAlvoLoudness(std::optional<double> alvo);

// "−14,2 LUFS"-style figures for the operator (one decimal, the true minus
// sign, the decimal comma).
QString TextoDecibeis(double valor, const QString& unidade, bool sinalPositivo = false);

}  // namespace sono::playback
