// Cost of reading node maps with long reference chains and deeply nested formulas.
//   bench_genapi_references [chain length]
// Reads every node of a chain of Integer nodes (each taking its value from the one before; the
// nodes beyond the nesting bound fail), the end of a chain below the bound, and a formula with a
// 54-level conditional chain of the kind frame grabbers' documents use; polls a chain of the same
// length whose nodes all have a polling time; reads the top of a ladder of formulas, each the sum
// of the two nodes below it (2^n paths to the bottom node).
#include "benchtiming.h"

#include <GenApi/GenApi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

std::string chainDocument(int n, const std::string& extra = "")
{
  std::string nodes = "<Integer Name=\"N0\">" + extra + "<Value>1</Value></Integer>";
  for (int i = 1; i < n; ++i)
    nodes += "<Integer Name=\"N" + std::to_string(i) + "\">" + extra + "<pValue>N" + std::to_string(i - 1) +
             "</pValue></Integer>";
  return "<RegisterDescription>" + nodes + "</RegisterDescription>";
}

std::string conditionalDocument(int depth)
{
  std::string formula = "0";
  for (int i = depth; i >= 1; --i)
    formula = "(X=" + std::to_string(i) + ")?" + std::to_string(i) + ":(" + formula + ")";
  return "<RegisterDescription><Integer Name=\"Sel\"><Value>" + std::to_string(depth) +
         "</Value></Integer><IntSwissKnife Name=\"K\"><pVariable Name=\"X\">Sel</pVariable><Formula>" + formula +
         "</Formula></IntSwissKnife></RegisterDescription>";
}

std::string ladderDocument(int n)
{
  std::string nodes = "<Integer Name=\"N0\"><Value>1</Value></Integer>";
  for (int i = 1; i < n; ++i)
    nodes += "<IntSwissKnife Name=\"N" + std::to_string(i) + "\"><pVariable Name=\"A\">N" + std::to_string(i - 1) +
             "</pVariable><pVariable Name=\"B\">N" + std::to_string(i < 2 ? 0 : i - 2) +
             "</pVariable><Formula>A+B</Formula></IntSwissKnife>";
  return "<RegisterDescription>" + nodes + "</RegisterDescription>";
}

GenApi::CNodeMapRef load(const std::string& xml)
{
  GenApi::CNodeMapRef map;
  map._LoadXMLFromString(xml.c_str());
  return map;
}

}

int main(int argc, char** argv)
{
  const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string xml = chainDocument(n);
  GenApi::CNodeMapRef map;
  const double loadMs = qzbench::median(false, 3, [&] { map = load(xml); });
  int failed = 0;
  const double allMs = qzbench::median(false, 3, [&] {
    failed = 0;
    for (int i = 0; i < n; ++i)
    {
      try
      {
        GenApi::CIntegerPtr(map._GetNode(("N" + std::to_string(i)).c_str()))->GetValue();
      }
      catch (const GenICam::GenericException&)
      {
        ++failed;
      }
    }
  });
  std::printf("chain of %d nodes: load %.1f ms, every node read %.1f ms (%d beyond the nesting bound)\n", n, loadMs, allMs,
              failed);
  // The deepest node below the nesting bound (2000 nested calls).
  GenApi::CIntegerPtr deepest = map._GetNode(("N" + std::to_string(std::min(n, 1999) - 1)).c_str());
  const double deepUs = qzbench::median<std::micro>(true, 11, [&] { deepest->GetValue(); });
  std::printf("end of a chain of %d nodes: %.1f us per read\n", std::min(n, 1999), deepUs);

  GenApi::CNodeMapRef conditional = load(conditionalDocument(54));
  GenApi::CIntegerPtr k = conditional._GetNode("K");
  const double condUs = qzbench::median<std::micro>(true, 5, [&] {
    for (int i = 0; i < 1000; ++i) k->GetValue();
  });
  std::printf("54-level conditional formula: %.2f us per read\n", condUs / 1000);

  // Every node's time has come at each poll: the whole chain is invalidated.
  GenApi::CNodeMapRef polled = load(chainDocument(n, "<PollingTime>10</PollingTime>"));
  const double pollMs = qzbench::median(false, 3, [&] { polled._Poll(10); });
  std::printf("poll of a chain of %d polled nodes: %.1f ms\n", n, pollMs);

  constexpr int kLadder = 40;
  GenApi::CNodeMapRef ladder = load(ladderDocument(kLadder));
  GenApi::CIntegerPtr top = ladder._GetNode(("N" + std::to_string(kLadder - 1)).c_str());
  GenApi::INode* bottom = ladder._GetNode("N0");
  int64_t value = 0;
  const double ladderUs = qzbench::median<std::micro>(true, 11, [&] {
    bottom->InvalidateNode();
    value = top->GetValue();
  });
  std::printf("top of a ladder of %d formulas (value %lld): %.1f us per read after an invalidation\n", kLadder,
              static_cast<long long>(value), ladderUs);
  return 0;
}
