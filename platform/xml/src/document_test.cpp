// Language-style documents through the XML reader: lookups by name, what is refused, and
// the empty document a failed load leaves.
#include "xml/document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "libxml2_reader.h"
#include "plain_reader.h"
#include "testing/test_env.h"
#include "tree_outline.h"

namespace {

// A language file in the form the program reads: sections under root, keys holding %1
// placeholders, an entity, and a CDATA section. Two keys are named Step and one is named step, so
// lookups can be checked for first-wins and case-sensitive matching.
constexpr char kLanguage[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- an English language file -->
<root>
  <Messages>
    <RatingAlreadyOpen>The rating %1 is already open.</RatingAlreadyOpen>
  </Messages>
  <Errors>
    <Error>Error</Error>
    <FileMustBeOpen>Open a rating first.</FileMustBeOpen>
    <UnableToOpenFile>Unable to open %1 &amp; go on</UnableToOpenFile>
  </Errors>
  <StartHere>Start <![CDATA[<here>]]></StartHere>
  <Step>Step</Step>
  <step>lower-case key</step>
  <Step>second Step</Step>
</root>
)";

TEST(XmlDocumentTest, FindsSectionsAndKeysOfALanguageFile) {
  xml::Document doc;
  // Load takes a path, so the text is first written to a file under the test environment's root; a
  // failed assertion prints the reason from error().
  ASSERT_TRUE(doc.Load(testenv::WriteFile("English.xml", kLanguage))) << doc.error();
  EXPECT_EQ(doc.error(), "");
  const xml::Element root = doc.Root();
  EXPECT_EQ(root.Name(), "root");
  EXPECT_EQ(root.FirstChild("Errors").FirstChild("FileMustBeOpen").Text(), "Open a rating first.");
  // The &amp; in the file comes back as a single '&'.
  EXPECT_EQ(root.FirstChild("Errors").FirstChild("UnableToOpenFile").Text(),
            "Unable to open %1 & go on");
  EXPECT_EQ(root.FirstChild("Messages").FirstChild("RatingAlreadyOpen").Text(),
            "The rating %1 is already open.");
  // The CDATA section's markup-like content stays as characters and is joined to the text before
  // it.
  EXPECT_EQ(root.FirstChild("StartHere").Text(), "Start <here>");
  // Keys are case-sensitive and the first element of a name wins.
  EXPECT_EQ(root.FirstChild("Step").Text(), "Step");
  EXPECT_EQ(root.FirstChild("step").Text(), "lower-case key");
  // A key in another section, or missing, is no element and has no text.
  EXPECT_FALSE(root.FirstChild("Errors").FirstChild("RatingAlreadyOpen"));
  EXPECT_FALSE(root.FirstChild("Warnings"));
  // A lookup on a missing element does not fail: FirstChild of the empty Element is again empty,
  // and its Text is empty.
  EXPECT_EQ(root.FirstChild("Warnings").FirstChild("X").Text(), "");
  // Children come in document order, repeated names included; a leaf has none.
  std::vector<std::string> names;
  for (const xml::Element child : root.Children()) names.emplace_back(child.Name());
  EXPECT_EQ(names,
            (std::vector<std::string>{"Messages", "Errors", "StartHere", "Step", "step", "Step"}));
  EXPECT_TRUE(root.FirstChild("Step").Children().empty());
  // A default-constructed Element acts as no element.
  EXPECT_TRUE(xml::Element().Children().empty());
  // The text of a section is that of all its keys.
  EXPECT_NE(root.FirstChild("Errors").Text().find("Open a rating first."), std::string::npos);
}

// What a name and a text are made of: the prefix as written, bound or not; character data
// of every kind joined across comments and processing instructions; attributes not at all.
TEST(XmlDocumentTest, NamesKeepTheirPrefixAndTextsJoinTheirPieces) {
  xml::Document doc;
  ASSERT_TRUE(doc.LoadFromBytes(
      "<k:root xmlns:k=\"urn:k\" xmlns=\"urn:d\">\n"
      "  <Step a=\"ignored\">one<!-- c --> &lt;two&gt;<?pi x?><![CDATA[ & three]]>&#x41;</Step>\n"
      "  <u:Free>free</u:Free><k:Bound/>\n"
      "</k:root>"))
      << doc.error();
  const xml::Element root = doc.Root();
  EXPECT_EQ(root.Name(), "k:root");
  // The pieces are 'one', then the comment (dropped), then ' &lt;two&gt;' decoded to ' <two>',
  // then the instruction (dropped), then the CDATA ' & three', then &#x41; as 'A'. Together they
  // give 'one <two> & threeA'; the attribute adds nothing.
  EXPECT_EQ(root.FirstChild("Step").Text(), "one <two> & threeA");
  std::vector<std::string> names;
  for (const xml::Element child : root.Children()) names.emplace_back(child.Name());
  // No xmlns declaration binds u, yet the document loads, and the name keeps 'u:' as written.
  EXPECT_EQ(names, (std::vector<std::string>{"Step", "u:Free", "k:Bound"}));
  // The root's own newline and indentation, Step's text, more white space, 'free', and the last
  // newline are joined in document order; the empty k:Bound adds nothing.
  EXPECT_EQ(root.Text(), "\n  one <two> & threeA\n  free\n");
}

// Plain documents are read by the program's own reader, which must build the tree libxml2
// builds; whatever it leaves goes to libxml2, which reads it or says what is wrong.
TEST(XmlDocumentTest, ThePlainReaderBuildsLibxml2sTreeAndLeavesTheRest) {
  struct Case {
    const char* what;
    std::string bytes;
    bool plain;  // the own reader reads it
  };
  // Entries marked false only check that the plain reader refuses them; whether libxml2 then reads
  // them is not asserted here.
  const Case cases[] = {
      {"language file", kLanguage, true},
      {"byte order mark, declaration with standalone",
       "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes' ?><root>x</root>", true},
      {"line ends", "<root>a\r\nb\rc<![CDATA[d\r\ne]]>&#13;</root>\r\n", true},
      {"references", "<r a='&lt;&#x10FFFF;' b=\"'\">&#65;&#x42;&quot;&apos;&gt;&amp;</r>", true},
      {"comments and instructions around",
       "<?pi?><!----><r><?xml-stylesheet x?>a<!-- - -->b</r><!-- end --> \n", true},
      {"non-ASCII text", "<r>\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x8A</r>", true},
      {"empty CDATA and nested elements", "<r><![CDATA[]]><a><b/></a >t</r>", true},
      {"element left open after an empty one", "<r><e/><a>t</r>", false},
      {"prefixed names", "<k:root xmlns:k=\"urn:k\"><k:a/></k:root>", false},
      {"default namespace", "<root xmlns=\"urn:d\"/>", false},
      {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>", false},
      {"document type", "<!DOCTYPE r><r/>", false},
      {"undeclared entity", "<r>&nbsp;</r>", false},
      {"duplicate attribute", "<r a='1' a='2'/>", false},
      {"end of CDATA in text", "<r>a]]>b</r>", false},
      {"double hyphen in comment", "<r><!-- a -- b --></r>", false},
      {"declaration not first", " <?xml version=\"1.0\"?><r/>", false},
      {"control character", "<r>\x01</r>", false},
      {"overlong UTF-8", "<r>\xC0\xAF</r>", false},
      {"surrogate", "<r>\xED\xA0\x80</r>", false},
      {"mismatched end tag", "<r><a></b></r>", false},
      {"text after the element", "<r/>x", false},
      {"two elements", "<r/><s/>", false},
      {"no element", "<!-- nothing -->", false},
      {"unclosed", "<r><a>", false},
      {"attribute without space", "<r a='1'b='2'/>", false},
      {"less-than in attribute", "<r a='<'/>", false},
      {"character reference to nothing", "<r>&#0;</r>", false},
      {"version 1.1", "<?xml version=\"1.1\"?><r/>", false},
  };
  for (const Case& c : cases) {
    xml::detail::Tree plain, full;
    std::string error;
    const bool read_plain = xml::detail::ReadPlainDocument(c.bytes, {}, &plain);
    const bool read_full = xml::detail::ReadWithLibxml2(c.bytes, {}, &full, &error);
    EXPECT_EQ(read_plain, c.plain) << c.what;
    // Whenever the plain reader accepts, libxml2 must accept the same bytes and build a tree with
    // the same outline.
    if (read_plain) {
      EXPECT_TRUE(read_full) << c.what << ": " << error;
      EXPECT_EQ(xml::detail::Outline(plain), xml::detail::Outline(full)) << c.what;
    }
  }
  // What both build for the line ends: CR LF and a lone CR are LF, a CR by reference stays.
  xml::Document doc;
  ASSERT_TRUE(doc.LoadFromBytes("<root>a\r\nb\rc<![CDATA[d\r\ne]]>&#13;</root>"));
  // 'a\r\n' gives 'a\n', 'b\r' gives 'b\n', and the CDATA 'd\r\ne' gives 'd\ne'. &#13; adds a raw
  // '\r', because a reference is not line-end normalized.
  EXPECT_EQ(doc.Root().Text(), "a\nb\ncd\ne\r");
}

TEST(XmlDocumentTest, ManyKeysAreFoundByNameFirstOneWinning) {
  // Key K(i%50) holds i for i from 0 to 99, so each of K0 to K49 appears twice: first holding k,
  // then holding k+50.
  std::string text = "<root><Texts>";
  for (int i = 0; i < 100; ++i) {
    text += "<K" + std::to_string(i % 50) + ">" + std::to_string(i) + "</K" +
            std::to_string(i % 50) + ">";
  }
  text += "</Texts></root>";
  xml::Document doc;
  ASSERT_TRUE(doc.LoadFromBytes(text)) << doc.error();
  const xml::Element texts = doc.Root().FirstChild("Texts");
  for (int k = 0; k < 50; ++k) {
    // Getting k and not k+50 shows that the first of the two same-named keys wins.
    EXPECT_EQ(texts.FirstChild("K" + std::to_string(k)).Text(), std::to_string(k));
  }
  // i%50 never reaches 50, so no K50 is written.
  EXPECT_FALSE(texts.FirstChild("K50"));
}

TEST(XmlDocumentTest, RefusesWhatCouldFetchExpandOrExhaust) {
  std::string deep;
  // That is 65 nested a elements, one past the depth of 64 named in the expected reason.
  for (int i = 0; i < 65; ++i) deep += "<a>";
  for (int i = 0; i < 65; ++i) deep += "</a>";
  std::string many = "<root>";
  // Root plus eleven k elements makes twelve, beyond the ten that ten_elements allows.
  for (int i = 0; i < 11; ++i) many += "<k/>";
  many += "</root>";
  xml::Limits ten_elements;
  ten_elements.max_elements = 10;
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;
    xml::Limits limits = {};
  };
  // Document types are refused outright, internal or external, so no entity is declared, expanded
  // or fetched. For the deep input followed by a stray '<', the expected reason is the parse
  // error, not the depth bound.
  const Case cases[] = {
      {"entity declared in a doctype",
       "<!DOCTYPE root [<!ENTITY e \"boom\">]><root><Step>&e;</Step></root>", "document type"},
      {"external doctype", "<!DOCTYPE root SYSTEM \"http://example.invalid/x.dtd\"><root/>",
       "document type"},
      {"nested entities",
       "<!DOCTYPE r [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]><r>&b;</r>",
       "document type"},
      {"undeclared entity", "<root>&nbsp;</root>", "line 1"},
      {"unclosed element", "<root><Step>text</root>", "line 1"},
      {"text only", "just text", "line 1"},
      {"empty", "", ""},
      {"too deep", deep, "nested more than 64"},
      {"too deep and malformed after", deep + "<", "line 1"},
      {"too many elements", many, "more than 10 elements", ten_elements},
  };
  for (const Case& c : cases) {
    xml::Document doc;
    EXPECT_FALSE(doc.LoadFromBytes(c.bytes, c.limits)) << c.what;
    // A refused load leaves no root behind.
    EXPECT_FALSE(doc.Root()) << c.what;
    EXPECT_FALSE(doc.error().empty()) << c.what;
    EXPECT_NE(doc.error().find(c.reason), std::string::npos) << c.what << ": " << doc.error();
  }
}

TEST(XmlDocumentTest, AFailedLoadLeavesAnEmptyDocumentAndSaysWhy) {
  xml::Document doc;
  // A good document is loaded first, so each failed load below must be seen to empty it.
  ASSERT_TRUE(doc.LoadFromBytes(kLanguage));
  const std::string folder = testenv::Root() + "/Languages";
  // A directory and a named pipe give paths that exist but are not regular files.
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  const std::string fifo = testenv::Root() + "/pipe.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  xml::Limits small;
  // Ten bytes are allowed, against a file of nineteen ('<root>' 6, 'twelve' 6, '</root>' 7).
  small.max_bytes = 10;
  struct Case {
    std::string path;
    xml::Limits limits;
    const char* reason;
  };
  const Case cases[] = {
      {testenv::Root() + "/missing.xml", {}, "No such file"},
      {folder, {}, "not a regular file"},
      {fifo, {}, "not a regular file"},  // never waited on
      {testenv::WriteFile("big.xml", "<root>twelve</root>"), small, "larger than 10 bytes"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(doc.Load(c.path, c.limits)) << c.path;
    EXPECT_FALSE(doc.Root()) << c.path;
    // Each reason names the path it concerns as well as what was wrong with it.
    EXPECT_NE(doc.error().find(c.path), std::string::npos) << doc.error();
    EXPECT_NE(doc.error().find(c.reason), std::string::npos) << doc.error();
  }
  // A later good load clears the reason.
  EXPECT_TRUE(doc.LoadFromBytes("<root/>"));
  EXPECT_EQ(doc.error(), "");
}

}  // namespace
