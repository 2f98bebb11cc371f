# The petition BM_UdfPdfUzunluk exports (bench/udf/udf_bench.cpp, ellıSayfalikUdf) as a flat
# ODT, to time LibreOffice on the same content:
#   python3 bench/udf/fodt_dilekce.py 271 > d.fodt
#   soffice --headless --convert-to pdf d.fodt      (and once with 0 for the start-up alone)
# LibreOffice sets it somewhat looser, on more pages: compare by the sections, not the pages.
import sys, html
n = int(sys.argv[1])
cumle = ("Davacı vekili olarak müvekkilimiz adına işbu davayı açma zorunluluğu doğmuştur; "
         "taraflar arasında imzalanan sözleşme gereğince ödenmesi gereken bedel süresinde "
         "ödenmemiş, ihtarname gönderilmesine rağmen borç ifa edilmemiştir. ")
e = html.escape
body = []
for b in range(n):
    body.append(f'<text:p text:style-name="Baslik">{b+1}. BÖLÜM</text:p>')
    for i in range(4):
        body.append(f'<text:p text:style-name="Govde">{e(cumle*3)}<text:span text:style-name="K">Sonuç olarak</text:span> <text:span text:style-name="I">{e(cumle)}</text:span></text:p>')
    body.append('<text:list text:style-name="L">')
    for i in range(5):
        item = f'<text:list-item><text:p text:style-name="Madde">Talep maddesi {i+1}: {e(cumle)}</text:p></text:list-item>'
        if i % 2:
            item = f'<text:list-item><text:list>{item}</text:list></text:list-item>'
        body.append(item)
    body.append('</text:list>')
    body.append('<table:table table:style-name="T"><table:table-column table:style-name="C1"/><table:table-column table:style-name="C2"/><table:table-column table:style-name="C3"/>')
    for r in range(6):
        body.append(f'<table:table-row><table:table-cell table:style-name="H"><text:p>Taraf {r}</text:p></table:table-cell>'
                    f'<table:table-cell table:style-name="HG"><text:p>Ad Soyad {r}</text:p></table:table-cell>'
                    f'<table:table-cell table:style-name="H"><text:p>Adres: Bağdat Caddesi No: {r} Kadıköy / İstanbul</text:p></table:table-cell></table:table-row>')
    body.append('</table:table>')
print(f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="Tinos" svg:font-family="Tinos" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"/></office:font-face-decls>
<office:styles><style:default-style style:family="paragraph"><style:text-properties style:font-name="Tinos" fo:font-size="12pt"/></style:default-style></office:styles>
<office:automatic-styles>
<style:style style:name="Baslik" style:family="paragraph"><style:paragraph-properties fo:text-align="center" fo:margin-bottom="6pt"/></style:style>
<style:style style:name="Govde" style:family="paragraph"><style:paragraph-properties fo:text-align="justify" fo:text-indent="28pt" fo:margin-bottom="4pt"/></style:style>
<style:style style:name="Madde" style:family="paragraph"><style:paragraph-properties fo:margin-left="20pt"/></style:style>
<style:style style:name="K" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>
<style:style style:name="I" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>
<style:style style:name="T" style:family="table"><style:table-properties style:width="17cm"/></style:style>
<style:style style:name="C1" style:family="table-column"><style:table-column-properties style:column-width="3.4cm"/></style:style>
<style:style style:name="C2" style:family="table-column"><style:table-column-properties style:column-width="5.1cm"/></style:style>
<style:style style:name="C3" style:family="table-column"><style:table-column-properties style:column-width="8.5cm"/></style:style>
<style:style style:name="H" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000"/></style:style>
<style:style style:name="HG" style:family="table-cell"><style:table-cell-properties fo:border="0.5pt solid #000000" fo:background-color="#cccccc"/></style:style>
<text:list-style style:name="L"><text:list-level-style-number text:level="1" style:num-format="1" style:num-suffix="."/><text:list-level-style-number text:level="2" style:num-format="1" style:num-suffix="."/></text:list-style>
<style:page-layout style:name="PL"><style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" fo:margin-left="2.5cm" fo:margin-right="2.5cm" fo:margin-top="1.5cm" fo:margin-bottom="1.5cm"/><style:header-style/><style:footer-style/></style:page-layout>
</office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="PL">
<style:header><text:p text:style-name="Baslik">T.C. İSTANBUL 3. ASLİYE HUKUK MAHKEMESİ</text:p></style:header>
<style:footer><text:p>Bu belge UYAP Doküman Editörü ile hazırlanmıştır.</text:p></style:footer>
</style:master-page></office:master-styles>
<office:body><office:text>{"".join(body)}</office:text></office:body></office:document>''')
