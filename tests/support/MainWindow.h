// The main window as the program builds it, for tests that look at what is drawn: a title,
// a list of rows (a back row, a folder, then files) and the two soft keys.
#ifndef OMBRIVANE_TESTS_SUPPORT_MAINWINDOW_H
#define OMBRIVANE_TESTS_SUPPORT_MAINWINDOW_H

#include <memory>
#include <string>

#include "QString.h"
#include "RES_ICON_Reader.h"
#include "ZKbMainWidget.h"
#include "ZListBox.h"
#include "ZSoftKey.h"

namespace testsupport {

struct MainWindow {
    // rows rows named "row 0", "row 1", ...; the first is current.
    explicit MainWindow(int rows) {
        main = std::make_unique<ZKbMainWidget>(3, nullptr, nullptr, 0);
        main->setMainWidgetTitle(QString("Ombrivane"));
        list = new ZListBox(QString("%I%M"), main.get(), 0, 40);
        RES_ICON_Reader icons;
        const char* names[] = {"gen_back_to_arrw_small.bmp", "fm_folder_small.bmp",
                               "msg_unsupport_file_type_small.bmp"};
        for (int i = 0; i < rows; ++i) {
            auto* row = new ZListBoxItem(list, QString("%I%M"));
            row->setPixmap(0, icons.getIcon(names[i < 2 ? i : 2], true), false, false);
            row->appendSubItem(1, QString(("row " + std::to_string(i)).c_str()), false, nullptr);
            list->insertItem(row, -1, true);
        }
        list->setCurrentItem(0);
        main->setContentWidget(list);
        keys = new ZSoftKey("CST_2", main.get(), nullptr);
        keys->setText(ZSoftKey::LEFT, QString("Options"));
        keys->setText(ZSoftKey::RIGHT, QString("Exit"));
        main->setCSTWidget(keys);
    }

    std::unique_ptr<ZKbMainWidget> main;  // owns the list and the keys, its children
    ZListBox* list;
    ZSoftKey* keys;
};

}  // namespace testsupport

#endif
