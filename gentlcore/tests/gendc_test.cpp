// GenDC descriptors, flow tables, the multi-part adders and the planar map.
#include <gentlcore/os/byte_order.h>
#include <gentlcore/chunks/gendc.h>
#include <gentlcore/stream/planar_pixel_formats.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace GenTLCore;

namespace {

// Single-plane formats for the planar cases; their order in a list matters to the lookup.
constexpr uint32_t R8 = 0x010800C9, G8 = 0x010800CD, B8 = 0x010800D1;

// Borrows the vector's memory: the vector must outlive the segment and must not be resized while a
// view reads through it.
BufferSegment Segment(std::vector<uint8_t>& bytes) { return {bytes.data(), bytes.size()}; }

// One component with one 0x4200 part of 16 bytes at data offset 176.
GenDCDescriptorBuilder OneImage()
{
  // The data offset 176 equals the size of the serialized descriptor, so the 16 data bytes would
  // follow it directly.
  GenDCDescriptorBuilder b;
  b.SetComponentIds(1, 2, 3);
  b.SetTimestamp(99);
  EXPECT_TRUE(b.AddImageComponent(176, 16, 1, 4, 4, 5, 6, 0x01080001));
  return b;
}

} // namespace

TEST(GenDCBuilder, EmptyAndOneImageLayouts)
{
  // Without components just the 56-byte container header remains, and header size and descriptor
  // size are both 56. Data size and data offset are 0 as there is no part to take them from.
  const std::vector<uint8_t> empty = GenDCDescriptorBuilder().Serialize();
  ASSERT_EQ(empty.size(), 56u);
  EXPECT_EQ(ReadLE(&empty[0], 4), kGenDCSignature);
  EXPECT_EQ(empty[4], 1);
  EXPECT_EQ(ReadLE(&empty[8], 2), 0x1000u);
  EXPECT_EQ(ReadLE(&empty[12], 4), 56u);
  EXPECT_EQ(ReadLE(&empty[32], 8), 0u);
  EXPECT_EQ(ReadLE(&empty[40], 8), 0u);
  EXPECT_EQ(ReadLE(&empty[48], 4), 56u);
  EXPECT_EQ(ReadLE(&empty[52], 4), 0u);

  GenDCDescriptorBuilder b = OneImage();
  const std::vector<uint8_t> d = b.Serialize();
  // The size adds up as 56 for the container header, 8 for one component offset, 56 for the
  // component header with its one part offset, and 56 for the part header: 56 + 8 + 56 + 56 = 176.
  // The component therefore starts at 64 and the part at 120.
  ASSERT_EQ(d.size(), 176u);
  EXPECT_EQ(b.GetDescriptorSize(), 176u);
  EXPECT_EQ(ReadLE(&d[56], 8), 64u);   // ComponentOffset[0]
  EXPECT_EQ(ReadLE(&d[68], 4), 56u);   // component HeaderSize
  EXPECT_EQ(ReadLE(&d[112], 8), 120u); // PartOffset[0]
  EXPECT_EQ(ReadLE(&d[124], 4), 56u);  // part HeaderSize
  // The container's data size and offset match those of its single part.
  EXPECT_EQ(ReadLE(&d[32], 8), 16u);   // DataSize
  EXPECT_EQ(ReadLE(&d[40], 8), 176u);  // DataOffset
}

TEST(GenDCBuilder, RoundTripThroughTheReader)
{
  GenDCDescriptorBuilder b;
  b.SetComponentIds(7, 8, 9);
  b.SetTimestamp(1234);
  ASSERT_TRUE(b.AddImageComponent(0, 64, 5, 8, 8, 1, 2, 0x01080001));
  ASSERT_TRUE(b.AddDataComponent(64, 32, 6, 32, 0x01080116));
  ASSERT_TRUE(b.AddChunkComponent(96, 24));
  std::vector<uint8_t> bytes = b.Serialize();
  // The descriptor's length is known only after a first serialization. Offsets are fixed-width
  // fields, so shifting them does not change that length and the second serialization has the same
  // size.
  const size_t descriptor = bytes.size();
  // Moves the part offsets 0, 64 and 96 behind the descriptor; without it the parts would overlap
  // the headers.
  b.ShiftFlowZero(descriptor);
  bytes = b.Serialize();
  // Room for the data: the last part starts at 96 and has 24 bytes, so 120 bytes follow the
  // descriptor.
  bytes.resize(descriptor + 120);

  GenDCContainerView view(Segment(bytes));
  const GenDCDescriptor got = view.GetDescriptor();
  ASSERT_TRUE(got.valid);
  EXPECT_EQ(got.descriptorSize, descriptor);
  ASSERT_EQ(got.components.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // Taken from the builder after the shift, so the expected offsets already count from the start
    // of the container.
    const GenDCComponent& want = b.GetComponents()[i];
    const GenDCComponent& c = got.components[i];
    EXPECT_EQ(c.typeId, want.typeId);
    EXPECT_EQ(c.format, want.format);
    EXPECT_EQ(c.groupId, 7);
    EXPECT_EQ(c.sourceId, 8);
    EXPECT_EQ(c.regionId, 9);
    EXPECT_EQ(c.timestamp, 1234u);
    EXPECT_EQ(c.regionOffsetX, want.regionOffsetX);
    ASSERT_EQ(c.parts.size(), 1u);
    EXPECT_EQ(c.parts[0].dataOffset, want.parts[0].dataOffset);
    EXPECT_EQ(c.parts[0].dataSize, want.parts[0].dataSize);
    EXPECT_EQ(c.parts[0].format, want.parts[0].format);
    EXPECT_FALSE(c.parts[0].outside);
    // Addresses point into the segment itself; the view does not copy the part data.
    EXPECT_EQ(c.parts[0].dataAddress, bytes.data() + want.parts[0].dataOffset);
  }
  EXPECT_EQ(got.components[0].parts[0].sizeX, 8u);
  // A data component reads back as one column of 32 rows.
  EXPECT_EQ(got.components[1].parts[0].sizeX, 1u);
  EXPECT_EQ(got.components[1].parts[0].sizeY, 32u);
  EXPECT_EQ(got.components[2].parts[0].sizeX, 0u); // chunk parts: common fields only
  EXPECT_EQ(got.components[2].parts[0].sizeY, 0u);
  EXPECT_EQ(view.GetChunkParts().size(), 1u);
  // The container reaches to the end of the furthest part, not just to the end of the descriptor.
  EXPECT_EQ(view.GetContainerSize(), descriptor + 120);
}

TEST(GenDCView, MalformedDescriptorsAreInvalid)
{
  const std::vector<uint8_t> good = OneImage().Serialize();
  struct Case
  {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> change;
  };
  // Each change breaks one rule of a valid 176-byte descriptor. The huge offsets test for wrapping
  // sums: 2^64 - 8 plus a 48-byte header would wrap to 40 and look as if it fitted. A part count
  // of 0xFFFF would need 524280 bytes of part offsets alone. In the last case the stated size
  // agrees with the shortened segment, but the part header ends at 120 + 56 = 176, past 170.
  const Case cases[] = {
      {"55 bytes", [](std::vector<uint8_t>& d) { d.resize(55); }},
      {"container header type", [](std::vector<uint8_t>& d) { WriteLE(&d[8], 0x1001, 2); }},
      {"descriptor size over the segment", [](std::vector<uint8_t>& d) { WriteLE(&d[48], d.size() + 1, 4); }},
      {"component count 0xFFFFFFFF", [](std::vector<uint8_t>& d) { WriteLE(&d[52], 0xFFFFFFFF, 4); }},
      {"component header type", [](std::vector<uint8_t>& d) { WriteLE(&d[64], 0x2001, 2); }},
      {"component offset near 2^64", [](std::vector<uint8_t>& d) { WriteLE(&d[56], ~uint64_t{0} - 7, 8); }},
      {"part offset near 2^64", [](std::vector<uint8_t>& d) { WriteLE(&d[112], ~uint64_t{0} - 20, 8); }},
      {"part count over the segment", [](std::vector<uint8_t>& d) { WriteLE(&d[64 + 46], 0xFFFF, 2); }},
      {"part type 0x3FFF", [](std::vector<uint8_t>& d) { WriteLE(&d[120], 0x3FFF, 2); }},
      {"part type 0x5000", [](std::vector<uint8_t>& d) { WriteLE(&d[120], 0x5000, 2); }},
      {"2D header size 55", [](std::vector<uint8_t>& d) { WriteLE(&d[124], 55, 4); }},
      {"part header past the end", [](std::vector<uint8_t>& d) { d.resize(170); WriteLE(&d[48], 170, 4); }},
  };
  for (const Case& c : cases) {
    // Works on a copy, so that one case's damage does not reach the next.
    std::vector<uint8_t> d = good;
    c.change(d);
    GenDCContainerView view(Segment(d));
    EXPECT_FALSE(view.IsValid()) << c.what;
    // An invalid view reports size 0 and no components, never a partly read descriptor.
    EXPECT_EQ(view.GetContainerSize(), 0u) << c.what;
    EXPECT_TRUE(view.GetDescriptor().components.empty()) << c.what;
  }
  // No memory at all is invalid too, whether as one empty segment or as an empty list.
  EXPECT_FALSE(GenDCContainerView(BufferSegment()).IsValid());
  EXPECT_FALSE(GenDCContainerView(std::vector<BufferSegment>()).IsValid());
}

TEST(GenDCView, KeptEdgesAndOutsideFlags)
{
  // 0x4300 parts keep their common fields; a 1D header needs 64 bytes.
  std::vector<uint8_t> d = OneImage().Serialize();
  // Overwrites the header type of the part at 120. The part stays valid, but its 2D fields are no
  // longer read, so sizeX becomes 0.
  WriteLE(&d[120], 0x4300, 2);
  GenDCContainerView other(Segment(d));
  ASSERT_TRUE(other.IsValid());
  EXPECT_EQ(other.GetDescriptor().components[0].parts[0].sizeX, 0u);

  // Data ending at the segment's end is inside, one byte more is outside.
  d = OneImage().Serialize();
  // Offset 176 plus size 16 is 192, exactly the segment's end.
  d.resize(176 + 16);
  EXPECT_FALSE(GenDCContainerView(Segment(d)).GetDescriptor().components[0].parts[0].outside);
  // The size field lies 24 bytes into the part header. With 17 the data would end at 193, one byte
  // past the segment; only the part is flagged and loses its address, while the container stays
  // valid.
  WriteLE(&d[120 + 24], 17, 8);
  GenDCContainerView over(Segment(d));
  ASSERT_TRUE(over.IsValid());
  EXPECT_TRUE(over.GetDescriptor().components[0].parts[0].outside);
  EXPECT_EQ(over.GetDescriptor().components[0].parts[0].dataAddress, nullptr);
  // The offset becomes 2^64 - 4; adding the size 17 in 64 bits would give 13, which a plain end
  // comparison would take for inside.
  WriteLE(&d[120 + 32], ~uint64_t{0} - 3, 8); // a data offset that would wrap
  EXPECT_TRUE(GenDCContainerView(Segment(d)).GetDescriptor().components[0].parts[0].outside);

  // Flow 2 of two segments has no memory.
  d = OneImage().Serialize();
  // The flow id lies 14 bytes into the part header. Two segments provide flows 0 and 1, so 2 is
  // the first id without memory.
  WriteLE(&d[120 + 14], 2, 2);
  std::vector<uint8_t> second(64);
  GenDCContainerView flows(std::vector<BufferSegment>{Segment(d), Segment(second)});
  ASSERT_TRUE(flows.IsValid());
  const GenDCPart p = flows.GetDescriptor().components[0].parts[0];
  EXPECT_EQ(p.dataAddress, nullptr);
  EXPECT_EQ(p.resolvedSize, 0u);
  EXPECT_TRUE(p.outside);

  // A component without parts is dropped; zero components are valid.
  GenDCDescriptorBuilder three;
  ASSERT_TRUE(three.AddChunkComponent(0, 8));
  // Accepted with no parts because the planar format is given explicitly. The builder keeps the
  // component, while the reader drops it and returns the two chunk components around it.
  ASSERT_TRUE(three.AddPlanarImageComponent({}, 0, 0, 0, 0, 0, 0, {}, 0x02180021));
  ASSERT_TRUE(three.AddChunkComponent(8, 8));
  d = three.Serialize();
  GenDCContainerView dropped(Segment(d));
  ASSERT_TRUE(dropped.IsValid());
  EXPECT_EQ(dropped.GetDescriptor().components.size(), 2u);
  d = GenDCDescriptorBuilder().Serialize();
  GenDCContainerView none(Segment(d));
  EXPECT_TRUE(none.IsValid());
  EXPECT_EQ(none.GetContainerSize(), 56u);
}

TEST(GenDCFlowTable, BuildAndParse)
{
  const std::vector<uint8_t> t = BuildFlowTable({100, 200});
  // A 16-byte header and 8 bytes for each flow size: 16 + 2 * 8 = 32.
  ASSERT_EQ(t.size(), 32u);
  EXPECT_EQ(ReadLE(&t[0], 4), 0x7000u);
  EXPECT_EQ(ReadLE(&t[4], 4), 32u);
  EXPECT_EQ(ReadLE(&t[8], 4), 1u);
  EXPECT_EQ(ReadLE(&t[12], 4), 2u);
  EXPECT_EQ(ReadLE(&t[16], 8), 100u);
  EXPECT_EQ(ReadLE(&t[24], 8), 200u);
  EXPECT_EQ(ParseFlowTable(t), (std::vector<uint64_t>{100, 200}));
  EXPECT_EQ(BuildFlowTable({}).size(), 16u);
  // 15 bytes cannot hold even the header; a table that cannot be parsed gives an empty list.
  EXPECT_TRUE(ParseFlowTable(std::vector<uint8_t>(t.begin(), t.begin() + 15)).empty());
  std::vector<uint8_t> bad = t;
  // Three entries would need 40 bytes, but the table has 32.
  WriteLE(&bad[12], 3, 4);
  EXPECT_TRUE(ParseFlowTable(bad).empty());
  // In 32-bit arithmetic 0xFFFFFFFF * 8 + 16 would wrap to 8 and seem to fit.
  WriteLE(&bad[12], 0xFFFFFFFF, 4);
  EXPECT_TRUE(ParseFlowTable(bad).empty());
  bad = t;
  WriteLE(&bad[2], 0xABCD, 2); // high half of the first word is ignored
  EXPECT_EQ(ParseFlowTable(bad).size(), 2u);
}

TEST(GenDCMultiPart, FlowsAndAdders)
{
  GenDCDescriptorBuilder b;
  b.SetFlowSizes({100, 200, 300});
  // Each base is the sum of the sizes before it: 0, 100, then 100 + 200 = 300.
  EXPECT_EQ(b.GetFlowBases(), (std::vector<uint64_t>{0, 100, 300}));
  ASSERT_TRUE(b.SelectFlow(2));
  ASSERT_TRUE(b.AddChunkComponent(16, 64));
  const GenDCPart& chunk = b.GetComponents()[0].parts[0];
  EXPECT_EQ(chunk.flowId, 2);
  EXPECT_EQ(chunk.flowOffset, 16u);
  // A part's offset is given within its flow; the container-wide offset adds the flow's base, 300
  // + 16 = 316.
  EXPECT_EQ(chunk.dataOffset, 316u);
  b.SetFlowSizes({});
  // Even without sizes flow 0 exists, at base 0.
  EXPECT_EQ(b.GetFlowBases(), (std::vector<uint64_t>{0}));

  GenDCDescriptorBuilder n;
  // Flows that were not declared are refused and the selection stays as it was, until
  // AllowNewFlows lifts the limit.
  EXPECT_FALSE(n.SelectFlow(3));
  EXPECT_EQ(n.GetCurrentFlowId(), 0);
  n.AllowNewFlows();
  EXPECT_TRUE(n.SelectFlow(3));
  // Selecting flow 3 also creates the flows below it. All are still of size 0, so the four bases
  // are 0.
  EXPECT_EQ(n.GetFlowBases(), (std::vector<uint64_t>{0, 0, 0, 0}));
  ASSERT_TRUE(n.AddChunkComponent(0, (uint64_t{1} << 32) + 5));
  EXPECT_EQ(n.GetComponents()[0].parts[0].dataSize, (uint64_t{1} << 32) + 5);
  // The size keeps its 64 bits in dataSize, while sizeY holds only the low 32 bits: 2^32 + 5
  // becomes 5.
  EXPECT_EQ(n.GetComponents()[0].parts[0].sizeY, 5u);

  struct Case
  {
    std::vector<uint64_t> offsets;
    std::vector<uint32_t> formats;
    uint32_t planar;
    bool ok;
    uint32_t format;
  };
  // A planar format of 0 asks for a lookup by the part formats, which depends on their order: R8,
  // G8, B8 is found and the reverse is not. A format other than 0 is taken as given, even for
  // three equal planes or no plane. Offsets and formats must have the same length, so three
  // offsets with two formats fail despite the explicit format.
  const Case cases[] = {
      {{0, 16, 32}, {R8, G8, B8}, 0, true, 0x02180021},
      {{0, 16, 32}, {B8, G8, R8}, 0, false, 0},
      {{0, 16, 32}, {R8, G8}, 0x02180021, false, 0},
      {{0, 16, 32}, {B8, B8, B8}, 0x12345678, true, 0x12345678},
      {{}, {}, 0x02180021, true, 0x02180021},
      {{}, {}, 0, false, 0},
  };
  for (const Case& c : cases) {
    GenDCDescriptorBuilder p;
    EXPECT_EQ(p.AddPlanarImageComponent(c.offsets, 16, 1, 4, 4, 0, 0, c.formats, c.planar), c.ok);
    // A refused call leaves no half-built component behind.
    ASSERT_EQ(p.GetComponents().size(), c.ok ? 1u : 0u);
    if (!c.ok)
      continue;
    EXPECT_EQ(p.GetComponents()[0].format, c.format);
    ASSERT_EQ(p.GetComponents()[0].parts.size(), c.offsets.size());
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(p.GetComponents()[0].parts[i].headerType, kGenDCPart2D);
      EXPECT_EQ(p.GetComponents()[0].parts[i].format, c.formats[i]);
    }
  }
  GenDCDescriptorBuilder z;
  // Pixel format 0 is refused by the image and the data adder alike.
  EXPECT_FALSE(z.AddImageComponent(0, 1, 1, 1, 1, 0, 0, 0));
  EXPECT_FALSE(z.AddDataComponent(0, 1, 1, 1, 0));
  EXPECT_TRUE(z.GetComponents().empty());

  uint32_t planar = 0;
  EXPECT_TRUE(PlanarPixelFormatMap::Instance().Lookup({0x010800AF, 0x010800B1}, planar));
  EXPECT_EQ(planar, 0x021000B5u);
  // The whole list must match: known formats followed by one more are not found.
  EXPECT_FALSE(PlanarPixelFormatMap::Instance().Lookup({R8, G8, B8, B8}, planar));
}

TEST(GenDCFuzz, RandomDescriptorsNeverReadOutside)
{
  // Mutations of a valid descriptor in memory of its exact size (ASan watches).
  GenDCDescriptorBuilder b = OneImage();
  ASSERT_TRUE(b.AddChunkComponent(0, 8));
  const std::vector<uint8_t> good = b.Serialize();
  uint64_t state = 0x9E3779B97F4A7C15ull;
  // A xorshift generator with a fixed start, so each run makes the same mutations and a failure
  // can be repeated. The state must not be 0, as it would then stay 0.
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  // Values at which sums and products tend to wrap: 2^64 - 56 plus a 56-byte header, for instance,
  // gives exactly 0.
  const uint64_t extremes[] = {0, 1, 0xFFFFFFFF, ~uint64_t{0}, ~uint64_t{0} - 55, uint64_t{1} << 63};
  for (int i = 0; i < 20000; ++i) {
    std::vector<uint8_t> d = good;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      // At most size - 9, so that the eight-byte write below stays inside the vector.
      const size_t at = next() % (d.size() - 8);
      if (next() % 2)
        d[at] = static_cast<uint8_t>(next());
      else
        WriteLE(&d[at], extremes[next() % 6], 8);
    }
    // Cuts to any length from 0 to the full size, both included.
    d.resize(static_cast<size_t>(next() % (d.size() + 1)));
    // Memory of exactly the descriptor's size: one byte read past it is caught.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[d.size()]);
    std::copy(d.begin(), d.end(), exact.get());
    GenDCContainerView view(BufferSegment{exact.get(), d.size()});
    if (view.IsValid()) {
      // Holds without ASan too: a view that calls itself valid must not claim more bytes than it
      // was given.
      EXPECT_LE(view.GetDescriptor().descriptorSize, d.size());
    }
    (void)view.GetContainerSize();
    const std::vector<uint8_t> table(d.begin(), d.end()); // capacity == size
    (void)ParseFlowTable(table);
  }
}
