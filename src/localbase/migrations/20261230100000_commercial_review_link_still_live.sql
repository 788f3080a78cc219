-- Whether a review token a member shared earlier is still the project's live one, so that the
-- desktop can share its link again rather than replace it (which would end the link the client
-- already has). Only the members who share the link are told; anyone else hears false.
create or replace function public.commercial_review_token_is_live(p_project_id uuid, p_token text) returns boolean
language plpgsql stable security definer
set search_path = ''
as $$
begin
  if not app_private.may_share_commercial_review(p_project_id) then
    return false;
  end if;
  return app_private.commercial_review_token_matches(p_project_id, p_token);
end;
$$;
revoke all on function public.commercial_review_token_is_live(uuid, text) from public, anon;
grant execute on function public.commercial_review_token_is_live(uuid, text) to authenticated;
