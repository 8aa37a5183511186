#pragma once
#include <QMainWindow>

#include "shell/ui/editor_menus.h"

namespace pw {

struct AppState;

class FliEdWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit FliEdWindow(AppState& state, QWidget* parent = nullptr);
    EditorMenus Menus;

private:
    AppState& state_;
};

}  // namespace pw
