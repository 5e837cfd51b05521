#include "forms/TextBlockDocument.h"

#include "texts/TextBlocks.h"

QStringList TextBlockDocument::textBlockKeys() const {
    QStringList keys;
    for (const Paragraph& p : paragraphs_)
        keys << p.key;
    return keys;
}

QStringList TextBlockDocument::builtInText(const QString& key) const {
    for (const Paragraph& p : paragraphs_)
        if (p.key == key)
            return p.builtIn;
    return {};
}

ReportForm::Printable& TextBlockDocument::textBlock(Band& band, const QString& key,
                                                    const QStringList& builtIn, qreal top) {
    Printable& memo = band.memo(0, 0, builtIn).at(top);
    paragraphs_.push_back({key, builtIn, &memo});
    return memo;
}

void TextBlockDocument::afterOpen() {
    Query& master = masterQuery();
    const int company = master.param(QStringLiteral("Bedrijfsnummer")).toInt();
    const int year = master.param(QStringLiteral("Boekjaar")).toInt();
    TextBlocks::TextBlockStore store(db_);
    for (Paragraph& p : paragraphs_)
        p.memo->setLines(store.text(p.key, company, year, p.builtIn));
}
