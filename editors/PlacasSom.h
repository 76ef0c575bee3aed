#pragma once
// The sound cards the board can play through, as the options window lists
// them: the system's default output first (device −1), then every output
// device (0 … n − 1). Every device can sound any number of buttons at once:
// each device has one mixing stream that all its buttons play into.

#include <QStringList>

namespace sono::editors {

// The names of the devices, read from the system again at each call, so a
// card plugged in since the last call is listed (while a button sounds the
// list as last read is given: reading it again would cut the sound). A
// device whose name cannot be read is listed with the empty text. UI
// thread.
QStringList ListarPlacasSom();

}  // namespace sono::editors
