#pragma once
// Checks on the texts people read: whether every character of a text has a glyph in the fonts
// Qt draws it with (its own font or the fonts it falls back to).
//
// GUI thread (QTextLayout needs the application's font database).

#include <QFont>
#include <QGlyphRun>
#include <QString>
#include <QTextLayout>

namespace tarnwell::test {

// The characters of `text` that the font and its fallbacks cannot draw (shaped as glyph 0).
inline QString MissingGlyphs(QString text, const QFont& font) {
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
    }
    layout.endLayout();
    QString missing;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QChar::LineSeparator) continue;
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            for (const quint32 glyph : run.glyphIndexes()) {
                if (glyph == 0) missing += text[i];
            }
        }
    }
    return missing;
}

}  // namespace tarnwell::test
