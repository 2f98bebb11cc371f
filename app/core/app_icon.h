/*
 * Offers the icons as compile-time constants that pair a code point with the glyph's name in the
 * font. A caller passes an AppIcon around by value and draws text() with the icon font. A
 * default-constructed one stands for no icon, which isNull() reports.
 */
#pragma once

#include <QChar>
#include <QString>

namespace kovnel {

// One glyph of the Material icon font that the program ships ("Material Icons", regular
// style). The font has no separate outlined style, so the outlined names of the design map to
// the regular glyph unless the font has an "_outline" glyph of its own.
struct AppIcon {
    // A single UTF-16 unit, so only glyphs up to 0xffff fit; a higher one would need a surrogate
    // pair and a different text(). 0 is reserved for no icon.
    char16_t codepoint = 0;
    // Not owned: the text pointed to must outlive the icon, as the string literals below do.
    const char *name = "";

    // A null icon gives a one-character string holding U+0000, not an empty string, so test
    // isNull() rather than the text.
    QString text() const { return QString(QChar(codepoint)); }
    bool isNull() const { return codepoint == 0; }
    // The name takes no part: two constants with the same code point are equal whatever they are
    // called.
    friend constexpr bool operator==(const AppIcon &x, const AppIcon &y) { return x.codepoint == y.codepoint; }
};

// Only a scope for the constants, hence the deleted constructor. Static constexpr members are
// implicitly inline, so this header can be included in many sources without separate definitions.
struct AppIcons {
    AppIcons() = delete;

    // file types
    static constexpr AppIcon pictureAsPdfOutlined{0xe415, "picture_as_pdf"};
    static constexpr AppIcon descriptionOutlined{0xe873, "description"};
    static constexpr AppIcon tableChartOutlined{0xe265, "table_chart"};
    static constexpr AppIcon slideshowOutlined{0xe41b, "slideshow"};
    static constexpr AppIcon imageOutlined{0xe3f4, "image"};
    static constexpr AppIcon micNoneOutlined{0xe02a, "mic_none"};
    static constexpr AppIcon folderZipOutlined{0xeb2c, "folder_zip"};
    static constexpr AppIcon gavelOutlined{0xe90e, "gavel"};
    // Here the font's own name carries the outline suffix; in the entries above, "Outlined" exists
    // only in the C++ name.
    static constexpr AppIcon mailOutline{0xe0e1, "mail_outline"};
    static constexpr AppIcon insertDriveFileOutlined{0xe24d, "insert_drive_file"};

    // roles
    static constexpr AppIcon shieldOutlined{0xe9e0, "shield"};
    static constexpr AppIcon schoolOutlined{0xe80c, "school"};
    static constexpr AppIcon supportAgentOutlined{0xf0e2, "support_agent"};
    static constexpr AppIcon coffeeOutlined{0xefef, "coffee"};

    // common controls
    static constexpr AppIcon chevronRight{0xe5cc, "chevron_right"};
    static constexpr AppIcon chevronLeft{0xe5cb, "chevron_left"};
    static constexpr AppIcon check{0xe5ca, "check"};
    static constexpr AppIcon close{0xe5cd, "close"};
    static constexpr AppIcon arrowBack{0xe5c4, "arrow_back"};
    static constexpr AppIcon arrowDropDown{0xe5c5, "arrow_drop_down"};
    static constexpr AppIcon expandMore{0xe5cf, "expand_more"};
    static constexpr AppIcon search{0xe8b6, "search"};
    static constexpr AppIcon add{0xe145, "add"};
    static constexpr AppIcon refresh{0xe5d5, "refresh"};
    static constexpr AppIcon cloudOffOutlined{0xe2c1, "cloud_off"};
    static constexpr AppIcon visibility{0xe8f4, "visibility"};
    static constexpr AppIcon visibilityOff{0xe8f5, "visibility_off"};
    static constexpr AppIcon event{0xe878, "event"};
    static constexpr AppIcon schedule{0xe8b5, "schedule"};
    static constexpr AppIcon calendarToday{0xe935, "calendar_today"};
    static constexpr AppIcon folderOpen{0xe2c8, "folder_open"};
    static constexpr AppIcon personOutline{0xe7ff, "person_outline"};
    static constexpr AppIcon peopleOutline{0xe7fc, "people_outline"};
    static constexpr AppIcon notificationsNone{0xe7f5, "notifications_none"};
    static constexpr AppIcon settings{0xe8b8, "settings"};
    static constexpr AppIcon logout{0xe9ba, "logout"};
    static constexpr AppIcon errorOutline{0xe001, "error_outline"};
    static constexpr AppIcon infoOutline{0xe88f, "info_outline"};
    static constexpr AppIcon edit{0xe3c9, "edit"};
    static constexpr AppIcon deleteOutline{0xe92e, "delete_outline"};
    static constexpr AppIcon fileDownload{0xe2c4, "file_download"};
    static constexpr AppIcon openInNew{0xe89e, "open_in_new"};
    static constexpr AppIcon contentCopy{0xe14d, "content_copy"};
    static constexpr AppIcon moreVert{0xe5d4, "more_vert"};
};

} // namespace kovnel
