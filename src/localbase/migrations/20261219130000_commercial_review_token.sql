-- A project's client review token, for the members who share a priced variation with the client:
-- pricers (who may read none of the row's other columns) and members who see the project's
-- commercial figures. Everyone else, and a project without a row, gets null. It never makes a
-- token: the row's trigger does that when the row is created.
create or replace function public.commercial_review_token(p_project_id uuid) returns text
language plpgsql stable security definer
set search_path = ''
as $$
declare
  v_token text;
begin
  if auth.uid() is null then
    return null;
  end if;
  if not (app_private.is_variation_pricer(p_project_id)
          or app_private.is_commercial_document_member(p_project_id)) then
    return null;
  end if;
  select s.client_review_token into v_token from public.commercial_statements s where s.project_id = p_project_id;
  return v_token;
end;
$$;

revoke all on function public.commercial_review_token(uuid) from public, anon;
grant execute on function public.commercial_review_token(uuid) to authenticated;
