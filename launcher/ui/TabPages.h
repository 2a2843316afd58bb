// Pages inside a tab control, as the main window and the server page hold them: each made
// by its owner, created from its template with the owner as owner window, shown or hidden,
// and given the tab control as parent; one shown at a time.
#pragma once

#include <initializer_list>
#include <new>

#include "afx/afx.h"

// Makes a page object with the given constructor arguments (the owner last) and its window.
// A failure is said in a message box and set-up goes on: null when the object cannot be
// made; a page whose window cannot be created is kept, as the owner skips only missing pages.
template <class Page, class... Arguments>
Page* CreateTabPage(CDialog& owner, CTabCtrl& tabs, bool shown, const char* objectFailure, const char* windowFailure,
                    Arguments&... arguments)
{
    Page* page = new (std::nothrow) Page(arguments..., &owner);
    if (page == nullptr) {
        owner.MessageBox(objectFailure);
        return nullptr;
    }
    if (!page->Create(Page::IDD, &owner))
        owner.MessageBox(windowFailure);
    page->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    page->SetParent(&tabs);
    return page;
}

// Shows the page at `shown` and hides the others; missing pages are skipped.
inline void ShowTabPage(std::initializer_list<CWnd*> pages, int shown)
{
    int index = 0;
    for (CWnd* page : pages) {
        if (page != nullptr)
            page->ShowWindow(index == shown ? SW_SHOW : SW_HIDE);
        ++index;
    }
}
