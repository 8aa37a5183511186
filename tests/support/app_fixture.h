#pragma once
#include <QDir>
#include <QFile>
#include <QString>

#include "shell/palette_file.h"
#include "app/app_state.h"

// The pitwr.dat that the build made from our own palettes.
inline QString BuiltPaletteFile() { return qEnvironmentVariable("PW_DATA_DIR") + "/pitwr.dat"; }

// An AppState as start-up leaves it: palettes read, settings pointing at `root`.
inline void PrepareState(pw::AppState& st, const QString& appDir, const QString& root) {
    st.AppDir = appDir;
    st.Palettes = pw::ReadPaletteData(BuiltPaletteFile().toStdString()).value();
    const std::string r = root.toStdString();
    st.Settings = pw::AppSettings{r, r, r, r, 1, 1, 1};
}
